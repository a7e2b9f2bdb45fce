#include "storage/FileStamp.h"

#include "storage/StorageError.h"

#include <cerrno>

namespace storage {

FileStamp FileStamp::Of(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

bool operator==(const FileStamp& a, const FileStamp& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec
        && a.modified.tv_nsec == b.modified.tv_nsec;
}

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return FileStamp::Of(st);
    if (errno == ENOENT)
        return std::nullopt;
    ThrowSystemError(path, errno);
}

} // namespace storage
