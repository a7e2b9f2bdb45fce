// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What keeps an imported text out of a lesson.
#include <QString>

namespace exchange {

// Why text cannot be a lesson text, or an empty string when it can: an empty
// text ("Prázdný text."), or what the editor's cells refuse
// (text::CellTextFault: ";", a control character, a character Windows-1250
// lacks, named), so that a pasted and an imported text are judged alike.
QString ItemFault(const QString& text);

} // namespace exchange
