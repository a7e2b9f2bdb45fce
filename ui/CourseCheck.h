// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The check every command of the main window runs on the course box's name
// before it reads or writes the course: the drill, the editor, the review,
// the overview, import and export alike. No command makes a course's path
// of its own.
#include <QString>

#include <optional>
#include <string>

namespace ui {

// The folder of the course named shown (the course box's text), as
// storage::ResolveCourse finds it; "" for an empty name, which names no
// course. A name that cannot be one folder of the data folder is refused
// with the one message all commands give (text::CourseNameUnusable), and
// nothing comes back: the command then reads and writes nothing.
std::optional<std::string> UsableCourseFolder(const QString& shown);

// The same for the commands that need a course named (the review, the
// overview, import and export): an empty name is refused too, with "Nejdřív
// vyber kurz nebo napiš název nového.", and a folder comes back only for a
// course named.
std::optional<std::string> ChosenCourseFolder(const QString& shown);

} // namespace ui
