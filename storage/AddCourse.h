// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A new course ("Nový"): the rule for a course name, and the course's folder
// and its line in the course list made together, or not at all.
#include "storage/CourseList.h"

#include <optional>
#include <string>
#include <vector>

namespace storage {

// Why a name cannot name a course. A course is one folder of the data
// folder, and hidden folders are the program's own.
struct CourseNameFault {
    enum class Kind {
        None,
        Slash,           // holds "/"
        DotName,         // is "." or ".."
        Hidden,          // starts with "."
        ControlCharacter // holds a control character (U+0000 to U+001F, U+007F, U+0080 to U+009F)
    };
    Kind kind = Kind::None;
    char32_t character = 0; // ControlCharacter: the first one
    explicit operator bool() const { return kind != Kind::None; }
};

// The fault of a course folder name (file-system bytes, UTF-8), the first in
// the order above. An empty name has none: it names no course and nothing is
// made for it.
CourseNameFault FindCourseNameFault(const std::string& folder);

// The course to add: its folder and its name as each kind of list holds it.
struct NewCourse {
    std::string folder;              // file-system bytes
    std::string utf8;                // the name in a UTF-8 list
    std::optional<std::string> ansi; // the name in a Windows-1250 list; nullopt when that has no bytes for it
};

struct AddedCourse {
    enum class Outcome {
        Added,         // the folder was made and the name listed
        NotCreated,    // the folder could not be made (an entry of that name in any letter case, a missing
                       // parent, an empty name): the course is not listed
        BadName,       // fault says why
        NotInEncoding, // the list is Windows-1250 and the name has no bytes there
    };
    Outcome outcome = Outcome::NotCreated;
    CourseNameFault fault;
    ListEncoding encoding = ListEncoding::Windows1250; // of the list on disk (not for BadName)
    std::vector<std::string> names;                    // Added: the list as written
};

// Adds the course: checks its name, reads the list at listPath as it is on
// disk now (ReadCurrentCourseList), creates the folder (CreateCourseFolder)
// and writes the list with the name added (ListWithAddedCourse, in the
// list's own encoding). shown is the list the user sees, in shownEncoding;
// its names are kept only when that is still the list's encoding (a list
// rewritten in the other encoding meanwhile is taken as it is on disk).
// Only Added changes anything. A list that cannot be read raises StorageError
// before anything is made; when the list cannot be written the folder is
// removed again (unless something was put into it meanwhile: then it stays)
// and the failure is raised, dir.txt as it was.
AddedCourse AddCourse(const std::string& listPath, const NewCourse& course, const std::vector<std::string>& shown,
    ListEncoding shownEncoding);

} // namespace storage
