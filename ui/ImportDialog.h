// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Importovat do kurzu": the items of a file read for import, shown as they
// will be stored, with the choices that shape them (the file's encoding,
// which column is English, a header row, words or phrases, the lesson size of
// a table) and the items a lesson cannot hold. "Importovat" is offered only
// when something can be imported and, if items are left out, only once the
// user agrees to it. The dialog only chooses; the caller reads the file again
// in another encoding when asked (encodingChosen, answered by SetItems) and
// writes the lessons when it is accepted.
//
// Every choice is reached with Tab in reading order (the preview passes Tab
// on) and by its Alt key; the focus starts on the first choice. On a small
// screen the dialog opens no larger than the screen's free area, over its
// parent, and its content scrolls above the buttons.
#include "exchange/ImportedItems.h"
#include "storage/LessonFiles.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTableWidget;

namespace ui {

class ImportDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPreviewRows = 20;

    ImportDialog(QWidget* parent, exchange::ImportedItems items, const QString& fileName, const QString& course);

    const exchange::ImportedItems& Items() const { return FItems; }
    // The items, moved out for the writing once the dialog is accepted.
    exchange::ImportedItems TakeItems() { return std::move(FItems); }
    // The file read again (in the encoding asked for): shown at once, the
    // choices kept.
    void SetItems(exchange::ImportedItems items);
    // While the file is read again, the choices and "Importovat" wait.
    void SetReading(bool reading);
    exchange::ImportChoice Choice() const;
    storage::LessonKind Kind() const;

    QComboBox* EncodingBox = nullptr;
    QLabel* LanguageLabel = nullptr;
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
    QScrollArea* Content = nullptr;

signals:
    // The user chose another encoding for the file.
    void encodingChosen(exchange::FileEncoding encoding);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shows the items, the count and what is left out as the choices stand.
    void Refresh();
    // The encoding and the language note of the items as read.
    void ShowReading();

    exchange::ImportedItems FItems;
    bool FReading = false;
};

} // namespace ui
