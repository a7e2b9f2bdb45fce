// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Course folders: making them, removing an empty one again, and counting
// the lessons in one. A course's folder is found as FindPath finds it, so a
// folder that differs from the name only in letter case is that course's.
// Names are bytes as they stand (Windows-1250).
#include <string>

namespace storage {

// Creates the course folder (one level) when no entry stands for it, in
// any letter case (FindPath). An empty course name does nothing. Raises
// nothing: a folder that cannot be made shows itself when a lesson is read or
// written there.
void EnsureCourseFolder(const std::string& course);

// Creates one folder, where FindPath finds the name. Raises StorageError
// when it cannot be made: EEXIST when an entry stands for the name already,
// in any letter case; ENOENT for an empty name or a missing parent.
void CreateCourseFolder(const std::string& course);

// Removes a course folder again if it is still empty. Raises StorageError
// when it was not removed (ENOTEMPTY or EEXIST when it holds anything,
// ENOENT for an empty name or a missing folder); the folder is then as it was.
void RemoveEmptyCourseFolder(const std::string& course);

struct LessonCounts {
    int words = 0;
    int phrases = 0;
};

// The highest lesson number to offer for the kinds chosen (words, phrases or
// both): the count of that kind, the smaller count when both are asked for.
int LessonLimit(const LessonCounts& counts, bool words, bool phrases);

// Files (not folders, not hidden) in the course folder whose names end in
// ".slo" / ".fra" in any letter case; the folder is found as FindPath finds
// it. Raises nothing: a missing or unreadable folder, or an empty name, counts
// as none (0, 0).
LessonCounts CountLessons(const std::string& course);

} // namespace storage
