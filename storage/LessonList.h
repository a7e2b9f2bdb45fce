// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every lesson file of a course, whatever its number: the daily review and
// the learning overview read them all.
#include "storage/LessonFiles.h"

#include <string>
#include <vector>

namespace storage {

struct LessonFile {
    std::string path;
    std::string name; // the file name without its extension ("12")
    LessonKind kind = LessonKind::Words;
};

// The files (not folders, not hidden) of the course folder (found as
// FindPath finds it) whose names end in ".slo" or ".fra" in any letter case,
// ordered by kind (words first), then by the number their name starts with,
// then by name. Raises nothing: a missing or unreadable folder, or an empty
// course name, has none.
std::vector<LessonFile> ListLessonFiles(const std::string& course);

} // namespace storage
