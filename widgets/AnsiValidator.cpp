// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/AnsiValidator.h"

#include "text/Encoding.h"
#include "widgets/Controls.h"

namespace widgets {

AnsiValidator::AnsiValidator(QObject* parent, QChar refused)
    : QValidator(parent)
    , refused_(refused)
{
}

// The whole text is judged on each edit, ignoring the cursor, so a paste holding one refused
// character is rejected whole; Intermediate is never returned.
QValidator::State AnsiValidator::validate(QString& input, int&) const
{
    const bool refused = (!refused_.isNull() && input.contains(refused_)) || !text::IsAnsi(input);
    if (refused) {
        Beep();
        return Invalid;
    }
    return Acceptable;
}

} // namespace widgets
