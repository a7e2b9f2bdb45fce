// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/LessonList.h"

#include "storage/PathLookup.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>

namespace storage {

namespace {

// True for a name longer than extension whose tail matches it with ASCII capitals folded down
// ("3.SLO" matches ".slo"). extension must be lower case.
bool HasLessonExtension(std::string_view name, std::string_view extension)
{
    if (name.size() <= extension.size())
        return false;
    const std::string_view tail = name.substr(name.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(),
        [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

// The decimal number the name starts with, as strtol reads it ("12b" gives 12); -1 when no digits
// lead.
long LeadingNumber(const std::string& name)
{
    char* end = nullptr;
    const long number = std::strtol(name.c_str(), &end, 10);
    return end == name.c_str() ? -1 : number;
}

} // namespace

std::vector<LessonFile> ListLessonFiles(const std::string& course)
{
    std::vector<LessonFile> files;
    if (course.empty())
        return files;
    const std::string folder = FindPath(course);
    // A folder that cannot be opened lists no lessons.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return files;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        // Skips "." and ".." along with hidden entries.
        if (name.front() == '.')
            continue;
        const bool words = HasLessonExtension(name, ".slo");
        if (!words && !HasLessonExtension(name, ".fra"))
            continue;
        // Both extensions are four bytes, so dropping the last four leaves the lesson's number
        // text.
        LessonFile file{folder + "/" + std::string(name), std::string(name.substr(0, name.size() - 4)),
            words ? LessonKind::Words : LessonKind::Phrases};
        struct stat st;
        // stat follows symbolic links: a link to a regular file is listed, one to a folder or to
        // nothing is not.
        if (::stat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        files.push_back(std::move(file));
    }
    // Words come before phrases, then lessons are ordered by leading number, so "2" precedes "10".
    // Names with no number (-1) come first, and equal numbers fall back to byte order.
    std::sort(files.begin(), files.end(), [](const LessonFile& a, const LessonFile& b) {
        if (a.kind != b.kind)
            return a.kind == LessonKind::Words;
        const long na = LeadingNumber(a.name);
        const long nb = LeadingNumber(b.name);
        return na != nb ? na < nb : a.name < b.name;
    });
    return files;
}

CourseLesson ReadCourseLesson(const LessonFile& file, FileStamp* stamp)
{
    // A name with no number (-1) gets 0, and a number past the int32 range is cut to its largest
    // value.
    CourseLesson lesson{file.name, file.kind, {},
        static_cast<std::int32_t>(std::clamp(LeadingNumber(file.name), 0L, 0x7fffffffL))};
    ReadLessonItems(file.path, lesson.items, stamp);
    return lesson;
}

CourseLessons ReadCourseLessons(const std::string& course, bool words, bool phrases)
{
    CourseLessons read;
    for (LessonFile& file : ListLessonFiles(course)) {
        if (file.kind == LessonKind::Words ? !words : !phrases)
            continue;
        // An unreadable lesson is kept with its error, and the rest are still read.
        try {
            read.lessons.push_back(ReadCourseLesson(file));
        } catch (const StorageError& error) {
            read.unreadable.push_back(UnreadableLesson{std::move(file), error});
        }
    }
    return read;
}

} // namespace storage
