// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/CourseFolders.h"

#include "storage/PathLookup.h"
#include "storage/StorageError.h"
#include "storage/Work.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>

namespace storage {

namespace {

// The last component of a path, ignoring trailing slashes.
std::string_view FinalComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ".slo" or ".fra" at the end of name, in any letter case.
bool EndsWithExtension(std::string_view name, std::string_view lowerExtension)
{
    if (name.size() < lowerExtension.size())
        return false;
    const std::string_view tail = name.substr(name.size() - lowerExtension.size());
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (LowerAscii(tail[i]) != lowerExtension[i])
            return false;
    return true;
}

// Everything but a folder counts; a link counts as what it points to, and
// is looked up (as is an entry of a file system that gives no type) only
// when needed. An entry that cannot be looked up names no file.
bool CountsAsFile(DIR* dir, const dirent& entry)
{
    switch (entry.d_type) {
    case DT_DIR:
        return false;
    case DT_LNK:
    case DT_UNKNOWN: {
        struct stat st;
        return ::fstatat(::dirfd(dir), entry.d_name, &st, 0) == 0 && !S_ISDIR(st.st_mode);
    }
    default:
        return true;
    }
}

} // namespace

void EnsureCourseFolder(const std::string& course)
{
    // An empty name would put the lessons at the top of the file system.
    if (course.empty())
        return;
    // Hidden entries (a name starting with ".") are not looked for; the
    // creation below then simply fails when such an entry exists.
    const std::string_view last = FinalComponent(course);
    const bool hidden = !last.empty() && last.front() == '.';
    const std::string folder = FindPath(course);
    struct stat st;
    if (!hidden && ::lstat(folder.c_str(), &st) == 0)
        return;
    // The outcome is left to show itself when the lesson is read or written.
    ::mkdir(folder.c_str(), 0777);
}

void CreateCourseFolder(const std::string& course)
{
    // An empty name would otherwise be the current folder's own question.
    if (course.empty())
        ThrowSystemError(course, ENOENT);
    // A folder that differs from the name only in letter case is the
    // course's folder already: no twin of it is made.
    const std::string folder = FindPath(course);
    if (::mkdir(folder.c_str(), 0777) != 0)
        ThrowSystemError(folder, errno);
}

void RemoveEmptyCourseFolder(const std::string& course)
{
    if (course.empty())
        ThrowSystemError(course, ENOENT);
    // Found as CreateCourseFolder made it; rmdir() itself refuses a folder
    // that holds anything.
    const std::string folder = FindPath(course);
    if (::rmdir(folder.c_str()) != 0)
        ThrowSystemError(folder, errno);
}

LessonCounts CountLessons(const std::string& course)
{
    LessonCounts counts;
    if (course.empty())
        return counts;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(FindPath(course).c_str()), &::closedir);
    if (!dir)
        return counts; // a missing or unreadable folder holds no lessons
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (name.front() == '.')
            continue; // hidden
        int* count = EndsWithExtension(name, ".slo") ? &counts.words
            : EndsWithExtension(name, ".fra")        ? &counts.phrases
                                                     : nullptr;
        if (count && CountsAsFile(dir.get(), *entry))
            ++*count;
    }
    return counts;
}

int LessonLimit(const LessonCounts& counts, bool words, bool phrases)
{
    if (words && phrases)
        return SharedWork->MinOf(counts.words, counts.phrases);
    return phrases ? counts.phrases : counts.words;
}

} // namespace storage
