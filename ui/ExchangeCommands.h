// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's commands for courses in and out of other programs:
// "Importovat do kurzu…" (a file into new lessons of the course in the box)
// and "Exportovat kurz…" (its lessons into a file), as entries of its context
// menu.
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace ui {

// Adds both commands to menu. course gives the course in the box as shown
// (its folder is text::ToPath of it); lessonsMade is called whenever an
// import made lessons, so the window counts them again.
void AddExchangeCommands(QWidget* window, QMenu* menu, std::function<QString()> course,
    std::function<void()> lessonsMade);

// The file dialogs' filters, in Czech.
QString ImportFilter();
QString ExportFilter(int format);

} // namespace ui
