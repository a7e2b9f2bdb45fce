// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A course name resolved to its folder: the one way from the name the course
// box holds to the folder a command reads or writes. A name that cannot be
// one folder of the data folder resolves to none, so that no command ever
// reaches outside it.
#include "storage/AddCourse.h"

#include <string>

namespace storage {

struct CourseFolder {
    // The course's folder, found as FindPath finds it (it need not exist
    // yet); empty for an empty name and for a name with a fault.
    std::string path;
    // Why the name names no folder of the data folder (FindCourseNameFault).
    CourseNameFault fault;

    // True when there is a folder to work with.
    bool Usable() const { return !path.empty(); }
};

// The folder of the course name (file-system bytes). Raises nothing; the
// disk is looked at only for a name without a fault, and never written.
CourseFolder ResolveCourse(const std::string& name);

} // namespace storage
