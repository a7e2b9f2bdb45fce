// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/FileStamp.h"

#include "storage/StorageError.h"

#include <cerrno>

namespace storage {

// Copies which file it is, its size and both nanosecond times out of a stat result. Two stamps
// taken from the same file match only while none of these has changed.
FileStamp FileStamp::Of(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

namespace {

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

// Equal only when all five fields match. A stamp that differs in nothing but its change time
// therefore counts as another version.
bool operator==(const FileStamp& a, const FileStamp& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && SameTime(a.modified, b.modified)
        && SameTime(a.changed, b.changed);
}

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return FileStamp::Of(st);
    // Only ENOENT means there is no file. Any other failure raises, ENOTDIR or EACCES included.
    if (errno == ENOENT)
        return std::nullopt;
    ThrowSystemError(path, errno);
}

} // namespace storage
