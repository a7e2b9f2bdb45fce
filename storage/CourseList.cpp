// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/CourseList.h"

#include "storage/FileIo.h"
#include "storage/PathLookup.h"
#include "storage/StorageError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace storage {

namespace {

// Notepad and other editors start a UTF-8 file with a byte-order mark.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether the list on disk starts with a byte-order mark; a list that cannot
// be read has none.
bool StartsWithByteOrderMark(const std::string& path)
{
    // O_NONBLOCK keeps opening a FIFO at the path from blocking, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const fileio::FileCloser closer(fd);
    char start[3];
    struct stat st;
    // A regular file shorter than three bytes gives a short pread and counts as having no mark.
    // pread reads at offset 0 without moving the file position.
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, start, sizeof start, 0) == sizeof start
        && std::string_view(start, sizeof start) == kByteOrderMark;
}

// The names of a list's bytes.
std::vector<std::string> SplitCourseList(const std::string& data, ListEncoding* encoding)
{
    std::vector<std::string> names;
    // Only the mark decides the encoding: without it, the bytes are taken as Windows-1250 even
    // when they would be valid UTF-8.
    const bool utf8 = std::string_view(data).starts_with(kByteOrderMark);
    if (encoding)
        *encoding = utf8 ? ListEncoding::Utf8 : ListEncoding::Windows1250;
    std::size_t start = utf8 ? kByteOrderMark.size() : 0;
    for (std::size_t i = start; i < data.size(); ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        // Trace of "A\r\nB\rC\n": at i=1 '\r' takes "A" and skips the '\n', so start=3; at i=4
        // '\r' takes "B", start=5; at i=6 '\n' takes "C", start=7. Two ends in a row ("\n\n") give
        // an empty name.
        names.emplace_back(data, start, i - start);
        if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // A last line without an end is taken here. When start reaches the size, the data ended with a
    // line end and no empty entry is added.
    if (start < data.size())
        names.emplace_back(data, start);
    return names;
}

} // namespace

std::vector<std::string> ReadCourseList(const std::string& path, ListEncoding* encoding)
{
    return SplitCourseList(fileio::ReadWholeFile(path), encoding);
}

std::vector<std::string> PeekCourseList(const std::string& path, ListEncoding* encoding)
{
    std::string data;
    try {
        data = fileio::ReadWholeFileUntouched(path);
    } catch (const StorageError& e) {
        // Only a missing file is forgiven; data then stays empty, which splits into no names and a
        // Windows-1250 encoding.
        if (e.code() != ENOENT)
            throw;
    }
    return SplitCourseList(data, encoding);
}

std::vector<std::string> LoadCourseList(const std::string& path, const std::string& firstLine, ListEncoding* encoding)
{
    try {
        return ReadCourseList(path, encoding);
    } catch (const StorageError& e) {
        if (e.code() != ENOENT)
            throw;
    }
    // The missing file has no mark, so the two-argument WriteCourseList writes it as Windows-1250.
    // Reading it back gives the names and encoding as stored.
    WriteCourseList(path, {firstLine});
    return ReadCourseList(path, encoding);
}

std::vector<std::string> ReadCurrentCourseList(const std::string& path, ListEncoding* encoding)
{
    try {
        return ReadCourseList(path, encoding);
    } catch (const StorageError& e) {
        if (e.code() != ENOENT)
            throw;
    }
    // Matches what LoadCourseList would create, so a later write of this list uses Windows-1250.
    if (encoding)
        *encoding = ListEncoding::Windows1250;
    return {};
}

std::vector<std::string> ListWithAddedCourse(const std::vector<std::string>& onDisk,
    const std::vector<std::string>& shown, const std::string& added)
{
    // Counts how often each name is on disk. The string_view keys point into onDisk, which
    // outlives the map. Trace: onDisk {A,B}, shown {A,A,C}, added D: the first A uses up the
    // disk's A, the second A and C are appended, giving {A,B,A,C,D}.
    std::unordered_map<std::string_view, std::size_t> onDiskLeft;
    for (const std::string& name : onDisk)
        ++onDiskLeft[name];
    std::vector<std::string> names = onDisk;
    for (const std::string& name : shown) {
        const auto found = onDiskLeft.find(name);
        if (found != onDiskLeft.end() && found->second > 0)
            --found->second;
        else
            names.push_back(name);
    }
    names.push_back(added);
    return names;
}

void WriteCourseList(const std::string& path, const std::vector<std::string>& names)
{
    WriteCourseList(path, names, StartsWithByteOrderMark(path) ? ListEncoding::Utf8 : ListEncoding::Windows1250);
}

void WriteCourseList(const std::string& path, const std::vector<std::string>& names, ListEncoding encoding)
{
    // An empty string_view makes an empty string, so a Windows-1250 list starts with its first
    // name.
    std::string bytes(encoding == ListEncoding::Utf8 ? kByteOrderMark : std::string_view());
    for (const std::string& name : names) {
        bytes += name;
        bytes += "\r\n";
    }
    fileio::WriteWholeFile(path, bytes);
}

} // namespace storage
