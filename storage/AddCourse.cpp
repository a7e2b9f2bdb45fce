// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/AddCourse.h"

#include "storage/CourseFolders.h"
#include "storage/StorageError.h"

namespace storage {

namespace {

// The control character that starts at name[i], or 0. Beside the ASCII ones,
// the C1 controls, which UTF-8 writes as C2 80 to C2 9F.
char32_t ControlAt(const std::string& name, std::size_t i)
{
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x20 || byte == 0x7F)
        return byte;
    if (byte == 0xC2 && i + 1 < name.size()) {
        const auto next = static_cast<unsigned char>(name[i + 1]);
        if (next >= 0x80 && next <= 0x9F)
            return next;
    }
    return 0;
}

} // namespace

CourseNameFault FindCourseNameFault(const std::string& folder)
{
    using Kind = CourseNameFault::Kind;
    if (folder.find('/') != std::string::npos)
        return {Kind::Slash, U'/'};
    if (folder == "." || folder == "..")
        return {Kind::DotName, 0};
    if (folder.starts_with('.'))
        return {Kind::Hidden, 0};
    for (std::size_t i = 0; i < folder.size(); ++i)
        if (const char32_t control = ControlAt(folder, i); control != 0 || folder[i] == '\0')
            return {Kind::ControlCharacter, control};
    return {};
}

AddedCourse AddCourse(const std::string& listPath, const NewCourse& course, const std::vector<std::string>& shown,
    ListEncoding shownEncoding)
{
    AddedCourse result;
    result.fault = FindCourseNameFault(course.folder);
    if (result.fault) {
        result.outcome = AddedCourse::Outcome::BadName;
        return result;
    }
    // Read before anything is made: a list that cannot be read is never
    // replaced, and no folder is left behind for it.
    const std::vector<std::string> onDisk = ReadCurrentCourseList(listPath, &result.encoding);
    const bool utf8 = result.encoding == ListEncoding::Utf8;
    if (!utf8 && !course.ansi) {
        result.outcome = AddedCourse::Outcome::NotInEncoding;
        return result;
    }
    try {
        CreateCourseFolder(course.folder);
    } catch (const StorageError&) {
        // The course is listed only when its folder is new.
        result.outcome = AddedCourse::Outcome::NotCreated;
        return result;
    }
    const std::vector<std::string> names = ListWithAddedCourse(onDisk,
        shownEncoding == result.encoding ? shown : std::vector<std::string>(), utf8 ? course.utf8 : *course.ansi);
    try {
        WriteCourseList(listPath, names, result.encoding);
    } catch (...) {
        // An unlisted folder would make every later "Nový" fail to create it,
        // so the course could never be listed: it goes again.
        try {
            RemoveEmptyCourseFolder(course.folder);
        } catch (const StorageError&) {
        }
        throw;
    }
    result.outcome = AddedCourse::Outcome::Added;
    result.names = names;
    return result;
}

} // namespace storage
