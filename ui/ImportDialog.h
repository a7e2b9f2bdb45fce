// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Importovat do kurzu": the items of a file read for import, shown as they
// will be stored, with the choices that shape them (which column is English,
// a header row, words or phrases, the lesson size of a table) and the items a
// lesson cannot hold. "Importovat" is offered only when something can be
// imported and, if items are left out, only once the user agrees to it.
// The dialog only chooses; the caller writes the lessons when it is accepted.
#include "exchange/ImportedItems.h"
#include "storage/LessonFiles.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace ui {

class ImportDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPreviewRows = 20;

    ImportDialog(QWidget* parent, exchange::ImportedItems items, const QString& fileName, const QString& course);

    const exchange::ImportedItems& Items() const { return FItems; }
    exchange::ImportChoice Choice() const;
    storage::LessonKind Kind() const;

    QTableWidget* Preview = nullptr;
    QCheckBox* SwapBox = nullptr;
    QCheckBox* HeaderBox = nullptr;
    QRadioButton* WordsButton = nullptr;
    QRadioButton* PhrasesButton = nullptr;
    QSpinBox* LessonSize = nullptr;
    QLabel* Summary = nullptr;
    QLabel* LeftOutLabel = nullptr;
    QListWidget* LeftOutList = nullptr;
    QCheckBox* LeaveOutBox = nullptr;
    QPushButton* ImportButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    // Shows the items, the count and what is left out as the choices stand.
    void Refresh();

    exchange::ImportedItems FItems;
};

} // namespace ui
