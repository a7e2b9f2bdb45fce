// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QChar>
#include <QValidator>

namespace widgets {

// Refuses (with a beep) text that could not be stored as Windows-1250, and
// optionally one more character, such as the lesson field separator.
class AnsiValidator : public QValidator {
public:
    explicit AnsiValidator(QObject* parent = nullptr, QChar refused = QChar());
    State validate(QString& input, int& pos) const override;

private:
    QChar refused_;
};

} // namespace widgets
