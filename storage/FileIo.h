#pragma once
// Whole-file reading and atomic replacement over plain POSIX I/O, shared by
// the lesson files and the course list. Internal to the storage library.
#include <string>
#include <string_view>
#include <utility>

namespace storage::fileio {

// The whole contents of a file, read in large chunks. Raises StorageError.
std::string ReadWholeFile(const std::string& path);

// Opens a regular file for reading and returns its descriptor, which the
// caller closes. A folder, a pipe or a device raises StorageError (a pipe or
// /dev/zero could block or never end), as does any failure to open.
int OpenRegularFile(const std::string& path);
// Reads up to size bytes; 0 at the end of the file. Raises StorageError.
std::size_t ReadSome(int fd, char* buffer, std::size_t size, const std::string& path);

// Closes a descriptor at the end of its scope.
class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    ~FileCloser();
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Replaces path with exactly these bytes, or raises StorageError and leaves
// the previous file as it was:
//  - an existing target must be writable by us (a folder or a read-only file
//    fails with the system's description, e.g. "Permission denied");
//  - the bytes go to a hidden temporary file in the same folder, which is
//    flushed to disk, closed and renamed over the target; the folder is then
//    flushed so the rename itself is durable;
//  - any failure removes the temporary file. Only a failure to flush the
//    folder comes after the rename: the new contents are then in place but
//    may not survive a crash, and that is raised as well.
// A replaced file keeps its permission bits (and, where we may, its owner);
// a new file gets 0666 less the umask. A symbolic link is written through.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

} // namespace storage::fileio
