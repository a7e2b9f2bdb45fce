// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "Exportovat kurz": which lessons (words, phrases or both) and which format.
// The dialog only chooses; the caller asks for the file and writes it when it
// is accepted. Each choice has its Alt key, Tab goes through the groups in
// reading order, and the focus starts on the lessons chosen.
#include "exchange/CourseExport.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace ui {

class ExportDialog final : public QDialog {
    Q_OBJECT
public:
    ExportDialog(QWidget* parent, const QString& course);

    bool Words() const;
    bool Phrases() const;
    exchange::ExportFormat Format() const;

    QRadioButton* WordsButton = nullptr;
    QRadioButton* PhrasesButton = nullptr;
    QRadioButton* BothButton = nullptr;
    QRadioButton* KvtmlButton = nullptr;
    QRadioButton* CsvButton = nullptr;
    QRadioButton* AnkiButton = nullptr;
    QPushButton* ExportButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace ui
