// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What keeps an imported text out of a lesson.
#include <QString>

namespace exchange {

// Why text cannot be a lesson text, naming the first character at fault, or
// an empty string when it can: a lesson line holds its two texts separated by
// ";", ends at a line break and is stored in Windows-1250, so a text with
// ";", a control character or a character Windows-1250 lacks would read back
// as something else. An empty text is at fault too ("prázdný text").
// TODO(cell rule): the editor's cell rule moves into text/; call it from here
// once it is there, so that a pasted and an imported text are judged alike.
QString ItemFault(const QString& text);

} // namespace exchange
