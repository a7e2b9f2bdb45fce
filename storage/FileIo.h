#pragma once
// Whole-file reading and safe writing over plain POSIX I/O, shared by the
// lesson files and the course list. Internal to the storage library.
#include "storage/FileStamp.h"

#include <string>
#include <string_view>
#include <utility>

namespace storage::fileio {

// The whole contents of a file, read in large chunks. When stamp is given it
// receives the version of the file that was read. Raises StorageError.
std::string ReadWholeFile(const std::string& path, FileStamp* stamp = nullptr);

// Opens a regular file for reading and returns its descriptor, which the
// caller closes; stamp, when given, receives the version opened. A folder, a
// pipe or a device raises StorageError (a pipe or /dev/zero could block or
// never end), as does any failure to open.
int OpenRegularFile(const std::string& path, FileStamp* stamp = nullptr);
// Reads up to size bytes; 0 at the end of the file. Raises StorageError.
std::size_t ReadSome(int fd, char* buffer, std::size_t size, const std::string& path);

// Closes a descriptor at the end of its scope.
class FileCloser {
public:
    explicit FileCloser(int fd)
        : fd_(fd)
    {
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    ~FileCloser();
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Gives path exactly these bytes and returns the stamp of the file written,
// or raises StorageError; success is never reported for bytes that did not
// reach the disk.
//
// Normally the file is replaced: the bytes go to a new file in the same
// folder (unnamed where the file system allows it, else a hidden
// ".<name>.XXXXXX"), which is flushed to disk and renamed over the target,
// and then the folder is flushed. Whenever the program dies, the file is
// either the old one or the new one. The new file takes over the old one's
// owner, group and permission bits; a new file gets 0666 less the umask.
//
// The file is rewritten in place instead, because a replacement would
// change what it is or cannot be made, when
//  - it has more than one hard link;
//  - the new file could not be given the old one's owner and group;
//  - the folder does not let us create a file, but the file lets us write.
// In place, the new bytes go over the old ones, the file is cut to their
// length and flushed. When that fails part-way the old bytes are written back
// as far as they can be, and the failure is raised.
//
// Either way:
//  - an existing target must be writable: a folder, a device, a read-only
//    file fail with the system's description (e.g. "Permission denied");
//  - a symbolic link is written through to the file it names;
//  - hidden temporary files that earlier saves of the same file left behind
//    when the program was killed are removed.
FileStamp WriteWholeFile(const std::string& path, std::string_view bytes);

// For tests: false makes the replacement use named temporary files, as on a
// file system without unnamed ones.
void UseUnnamedTemporaryFiles(bool use);

} // namespace storage::fileio
