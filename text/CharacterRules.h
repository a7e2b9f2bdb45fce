// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a lesson's cell may hold and what a course may be named, in the words
// the windows show: one rule for typing, pasting, importing and typed answers.
#include "storage/AddCourse.h"

#include <QString>

namespace text {

// A character's code as the user can look it up ("U+00F8"), with the name of
// the control characters a clipboard brings most ("U+0009 (tabulátor)").
QString CodeName(char32_t code);

// What a cell may take: a lesson line holds its two texts separated by ";",
// ends at a line break, ends the whole lesson when it starts with Ctrl+Z,
// and is stored in Windows-1250. A text with any of these would be written
// as a line that reads back as something else. Says why, naming the first
// such character, or gives an empty string. ansi: the caller knows the text
// to be Windows-1250 already.
QString CellTextFault(const QString& text, bool ansi = false);

// Why "Nový" does not create the course name: fault is set (see
// storage::FindCourseNameFault).
QString CourseNameRefusal(const QString& name, const storage::CourseNameFault& fault);

// Why "Nový" does not create the course name in a Windows-1250 course list:
// names its first character without a Windows-1250 byte.
QString CourseNameNotInList(const QString& name);

// Why a drill or the editor does nothing with the course name, listed or
// typed: fault is set.
QString CourseNameUnusable(const QString& name, const storage::CourseNameFault& fault);

} // namespace text
