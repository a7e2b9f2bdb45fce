// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's side of the learning overview: finds and loads the
// overview's module, and shows a course in its window.
#include "ui/ProgressView.h"

#include <QStringList>

#include <string>

namespace drill {
class CourseState;
}

namespace ui {

// Where the module is looked for, in this order: beside the program (a
// build folder), then where the installation puts it (lib/<multiarch>/lexidril
// beside bin/). Both are fixed by the program's own place, never by the
// working folder or the environment.
QStringList ProgressModulePlaces();

// Loads the module from the first of places that holds one and makes the
// overview's window for owner, to appear over owner, fitted to its screen. Raises std::runtime_error with a Czech text
// when none can be loaded (the loader's own reason goes to standard error).
// A loaded module stays loaded: its window may live until the program ends.
ProgressView* MakeProgressView(QWidget* owner, const QStringList& places = ProgressModulePlaces());

// Shows the overview of the course's lessons and review logs as state holds
// them (brought up to date by the caller); its unreadable lessons are left
// out.
void ShowCourseProgress(ProgressView& view, const drill::CourseState& state);

} // namespace ui
