#include "storage/LessonFiles.h"

#include "storage/FileIo.h"
#include "storage/StorageError.h"
#include "storage/Work.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace storage {

namespace {

constexpr char kFieldSeparator = ';';
constexpr char kEndOfFile = 26; // Ctrl+Z at the start of a line ends the lesson

// The last component of a path, ignoring trailing slashes.
std::string_view FinalComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

void EnsureCourseFolder(const std::string& course)
{
    // An empty name would put the lessons at the top of the file system.
    if (course.empty())
        return;
    // Hidden entries (a name starting with ".") are not looked for; the
    // creation below then simply fails when such an entry exists.
    struct stat st;
    if (FinalComponent(course).front() != '.' && ::lstat(course.c_str(), &st) == 0)
        return;
    // The outcome is left to show itself when the lesson is read or written.
    if (::mkdir(course.c_str(), 0777) != 0) {
    }
}

std::string LessonFileName(const std::string& course, const std::string& number, LessonKind kind)
{
    return course + "/" + number + (kind == LessonKind::Words ? ".slo" : ".fra");
}

bool LessonExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<Item> ReadLessonItems(const std::string& path)
{
    const std::string data = fileio::ReadWholeFile(path);
    const char* p = data.data();
    const char* const end = p + data.size();

    std::vector<Item> items;
    items.reserve(static_cast<std::size_t>(std::count(p, end, '\n')) + 1);
    std::string withoutCr;
    while (p != end && *p != kEndOfFile) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* lineEnd = lf ? lf : end;
        std::string_view line(p, static_cast<std::size_t>(lineEnd - p));
        p = lf ? lf + 1 : end;

        // A CR before the LF belongs to the line end; any other CR is dropped.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.find('\r') != std::string_view::npos) {
            withoutCr.assign(line);
            std::erase(withoutCr, '\r');
            line = withoutCr;
        }
        items.push_back(Item{SharedWork->ExtractField(line, 1, kFieldSeparator),
                             SharedWork->ExtractField(line, 2, kFieldSeparator)});
    }
    return items;
}

int WriteLessonItems(const std::string& path, const std::vector<Item>& rows)
{
    std::size_t size = 0;
    for (const Item& row : rows)
        size += row.english.size() + row.czech.size() + 3;
    std::string bytes;
    bytes.reserve(size);

    int written = 0;
    for (const Item& row : rows) {
        // Only complete rows are kept; the others leave no trace.
        if (row.english.empty() || row.czech.empty())
            continue;
        bytes += row.english;
        bytes += kFieldSeparator;
        bytes += row.czech;
        bytes += "\r\n";
        ++written;
    }
    fileio::WriteFileAtomically(path, bytes);
    return written;
}

void DeleteLesson(const std::string& path)
{
    if (::unlink(path.c_str()) != 0)
        ThrowSystemError(path, errno);
}

} // namespace storage
