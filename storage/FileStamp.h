// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One version of a file on disk: which file it is, how long it is, and when
// it was last modified and last changed, to the nanosecond. Whoever writes
// the file in between changes at least one of them: a replacement brings a
// new inode, a rewrite in place a new change time, which (unlike the
// modification time, which `cp -p`, `rsync -t` or `touch -d` put back) no
// one can set back. A change of owner, permissions or extended attributes
// changes the change time too, and so counts as a new version.
#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

namespace storage {

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileStamp Of(const struct stat& st);
    friend bool operator==(const FileStamp& a, const FileStamp& b);
};

// The stamp of the file that path names, a symbolic link followed; nothing
// when there is no such file. Other failures raise StorageError.
std::optional<FileStamp> StampOf(const std::string& path);

} // namespace storage
