// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the files of the storage library's whole-file I/O share among
// themselves (FileIo.cpp, TempFile.cpp, Xattr.cpp, Journal.cpp,
// SafeSave.cpp). Internal: nothing outside storage/ includes it.
#include "storage/FileIo.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace storage::fileio::detail {

// Tells the test hook, if any, that a save reached step.
void Step(SaveStep step);
// Whether new files start unnamed (O_TMPFILE) where the file system allows.
bool UnnamedTemporaries();

// open() again after EINTR; -1 with errno set on failure.
int OpenRetry(const char* path, int flags, mode_t mode = 0);
// Closes a descriptor that was only read from or whose data has already been
// flushed; the result no longer tells anything about the data.
void CloseQuietly(int fd);

struct PathParts {
    std::string folder;
    std::string name;
};
PathParts SplitPath(const std::string& path);

// Where the bytes have to go: a symbolic link is written through to the file
// it names, so the link itself stays; a link that points nowhere names the
// file to create.
std::string ResolveTarget(const std::string& path);

FileStamp StampOfFd(int fd, const std::string& path);

// Opens target and makes sure that it is a regular file: a folder, a pipe or a
// device is no file of ours (a pipe or /dev/zero could block or never end).
// Not blocking on open, so a named pipe in a lesson's place cannot hang the
// program waiting for a writer. -1 with errno set when the open fails.
int OpenFileOfOurs(const std::string& target, int flags, struct stat& st, const std::string& path);

// Writing and reading whole: each raises StorageError naming path.
void WriteAllAt(int fd, std::string_view bytes, off_t offset, const std::string& path);
// Writes bytes at fd from its start; step, when given, after every chunk.
void WriteAllFrom(int fd, const ByteSource& bytes, const std::string& path, std::optional<SaveStep> step = {});
void SyncFd(int fd, const std::string& path);
void TruncateFd(int fd, off_t size, const std::string& path);
// Flushes a folder's entries; a folder we cannot open or flush is no failure.
void SyncFolder(const std::string& folder, const std::string& reportPath);
std::string ReadFd(int fd, const struct stat& st, const std::string& path);
// Reads the file at fd whole from its start and leaves its offset at the start.
std::string ReadFromStart(int fd, const std::string& path);

// One piece of bytes at hand.
class ViewSource final : public ByteSource {
public:
    explicit ViewSource(std::string_view bytes)
        : bytes_(bytes)
    {
    }
    std::size_t Size() const override { return bytes_.size(); }
    void Produce(ByteSink& sink) const override { sink.Put(bytes_); }

private:
    std::string_view bytes_;
};

// --- names of our own files beside a target, which nobody would choose for
// a file of their own

// "." and name, shortened to keep the whole name within NAME_MAX, and mark;
// more: the characters that will still follow.
std::string HiddenName(const std::string& name, std::string_view mark, std::size_t more);
// The temporary names of a target are this stem and a suffix of six letters
// or digits: ".<name>.lexidril-tmp-XXXXXX".
std::string TemporaryStem(const std::string& name);
// A save that was killed before its rename leaves its temporary file; the
// next save of the same target clears them away. Only regular files of
// exactly that pattern go, and whatever cannot be removed stays quietly.
void RemoveLeftoverTemporaries(const std::string& folder, std::string_view stem);

// The new contents on their way: preferably an unnamed file (O_TMPFILE),
// which a killed program cannot leave behind, named only once it is complete;
// otherwise a hidden file created under its final temporary name. Removed
// again unless it has been renamed into place.
class TempFile {
public:
    TempFile(std::string folder, std::string stem);
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile();

    // 0, or the errno of the failure.
    int Create();
    int fd() const { return fd_; }

    // Puts the complete, flushed file in target's place and returns its stamp
    // there (a rename changes the change time).
    FileStamp Publish(const std::string& target, const std::string& reportPath);
    // Puts the complete, flushed file at target only if no entry of that name
    // exists at this moment, and returns its stamp there; nothing, with the
    // file gone again, when the name is taken. A name is never replaced: an
    // unnamed file is linked there, a named one renamed without replacing.
    std::optional<FileStamp> PublishNew(const std::string& target, const std::string& reportPath);

private:
    std::string NewName() const;
    bool LinkUnnamed(const std::string& path, const std::string& reportPath);
    bool RenameNoReplace(const std::string& reportPath, const std::string& target);
    void GiveName(const std::string& reportPath);

    std::string folder_;
    std::string stem_;
    std::string path_; // empty while the file has no name
    int fd_ = -1;
};

// --- extended attributes

// Gives to exactly from's extended attributes, POSIX ACLs included: what the
// new file got on its own (a folder's default ACL) goes, what the old one had
// comes. False where that cannot be done, for a name that we may not read or
// write, or a file system that keeps fewer than the old one had.
bool CopyAttributes(int from, int to);

} // namespace storage::fileio::detail
