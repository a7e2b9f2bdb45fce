// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ItemFault.h"

#include "text/CharacterRules.h"

namespace exchange {

// Returns the empty-text reason for an empty text and otherwise passes the text to
// text::CellTextFault.
QString ItemFault(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Prázdný text.");
    return text::CellTextFault(text);
}

} // namespace exchange
