#include "storage/LessonFiles.h"

#include "storage/FileIo.h"
#include "storage/PathLookup.h"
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
    const std::string_view last = FinalComponent(course);
    const bool hidden = !last.empty() && last.front() == '.';
    const std::string folder = FindPath(course);
    struct stat st;
    if (!hidden && ::lstat(folder.c_str(), &st) == 0)
        return;
    // The outcome is left to show itself when the lesson is read or written.
    ::mkdir(folder.c_str(), 0777);
}

std::string LessonName(const std::string& number, LessonKind kind)
{
    return number + (kind == LessonKind::Words ? ".slo" : ".fra");
}

std::string LessonFileName(const std::string& course, const std::string& number, LessonKind kind)
{
    return course + "/" + LessonName(number, kind);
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
    // Only complete rows are kept; the others leave no trace.
    const auto complete = [](const Item& row) { return !row.english.empty() && !row.czech.empty(); };
    std::size_t size = 0;
    int written = 0;
    for (const Item& row : rows) {
        if (complete(row)) {
            size += row.english.size() + 1 + row.czech.size() + 2;
            ++written;
        }
    }

    // Laid out in one buffer of the exact size, so the file takes one write.
    std::string bytes(size, '\0');
    char* out = bytes.data();
    const auto put = [&out](const std::string& text) {
        std::memcpy(out, text.data(), text.size());
        out += text.size();
    };
    for (const Item& row : rows) {
        if (!complete(row))
            continue;
        put(row.english);
        *out++ = kFieldSeparator;
        put(row.czech);
        *out++ = '\r';
        *out++ = '\n';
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
