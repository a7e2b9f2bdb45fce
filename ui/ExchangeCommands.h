// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's commands for courses in and out of other programs:
// "Importovat do kurzu…" (a file into new lessons of the course in the box)
// and "Exportovat kurz…" (its lessons into a file), as entries of its context
// menu.
//
// The files are read and written on a thread of their own, so the window
// stays responsive; work that lasts longer than half a second shows a
// progress dialog ("Importuji…", "Exportuji…") whose "Zrušit" stops it: an
// import after the lesson being written (the lessons written stay, each one
// whole, and the message names them), an export before its file is replaced
// (the old file stays as it was).
#include <QString>

#include <cstddef>
#include <functional>

class QMenu;
class QWidget;

namespace ui {

// Adds both commands to menu. course gives the course in the box as shown
// (its folder is text::ToPath of it); lessonsMade is called whenever an
// import made lessons, so the window counts them again.
void AddExchangeCommands(QWidget* window, QMenu* menu, std::function<QString()> course,
    std::function<void()> lessonsMade);

// For tests: called on the working thread at each step of the work, with
// the items done so far (an import after each lesson it wrote, an export
// once, before it writes its file), after the window was sent the count and
// before the work asks whether to stop; a test holds long work there while
// it looks at the window. Empty: none.
void SetExchangeStepHook(std::function<void(std::size_t done)> hook);

// The file dialogs' filters, in Czech.
QString ImportFilter();
QString ExportFilter(int format);

} // namespace ui
