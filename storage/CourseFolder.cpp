// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/CourseFolder.h"

#include "storage/PathLookup.h"

namespace storage {

CourseFolder ResolveCourse(const std::string& name)
{
    CourseFolder folder;
    folder.fault = FindCourseNameFault(name);
    // An empty name has no fault but names no folder, so path stays empty and Usable() is false.
    if (!folder.fault && !name.empty())
        folder.path = FindPath(name);
    return folder;
}

} // namespace storage
