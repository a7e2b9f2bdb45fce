// SPDX-License-Identifier: GPL-3.0-or-later
// The two ways of saving a whole file: a replacement where it can be made,
// a rewrite in place with a journal where it must be; and the creation of a
// new file that never replaces one.
#include "storage/FileIo.h"

#include "storage/FileIoDetail.h"
#include "storage/Journal.h"
#include "storage/StorageError.h"
#include "storage/WholeFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

namespace storage::fileio {

using namespace detail;

namespace {

// Gives the new file the old one's owner, group and permission bits; false
// when it cannot have the owner and group.
bool TakeOverIdentity(int fd, const struct stat& old, const std::string& path)
{
    struct stat now;
    if (::fstat(fd, &now) != 0)
        ThrowSystemError(path, errno);
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
        // best effort: a file system without Unix permissions keeps its own
    }
    return true;
}

// The replacement; nothing when it cannot be made as it should and the file
// is to be written in place instead. old (open at oldFd) is the file it
// replaces, if any.
std::optional<FileStamp> Replace(const std::string& target, const PathParts& parts, const std::string& stem, int oldFd,
    const struct stat* old, const ByteSource& bytes, const std::string& path)
{
    TempFile temp(parts.folder, stem);
    if (const int error = temp.Create(); error != 0) {
        if (old && (error == EACCES || error == EPERM))
            return std::nullopt; // a folder we may not create files in
        ThrowSystemError(path, error);
    }
    Step(SaveStep::TemporaryCreated);
    if (old && (!TakeOverIdentity(temp.fd(), *old, path) || !CopyAttributes(oldFd, temp.fd())))
        return std::nullopt;
    WriteAllFrom(temp.fd(), bytes, path);
    SyncFd(temp.fd(), path);
    Step(SaveStep::TemporaryWritten);
    const FileStamp stamp = temp.Publish(target, path);
    Step(SaveStep::Replaced);
    SyncFolder(parts.folder, path);
    return stamp;
}

// Rewrites target in place, its old bytes kept in a journal meanwhile. The
// new bytes go over the old ones before the file is cut to their length:
// until then nothing of the old file is lost that is not already replaced,
// and the old blocks stay allocated, so writing the old bytes back fits even
// Rewrites target in place, its old bytes and the new ones kept in a journal
// meanwhile. The new bytes go over the old ones before the file is cut to
// their length: until then nothing of the old file is lost that is not
// already replaced, and the old blocks stay allocated, so writing the old
// bytes back fits even on a full disk.
FileStamp WriteInPlace(const std::string& target, const PathParts& parts, const ByteSource& bytes,
    const std::string& path)
{
    struct stat st;
    int fd = OpenFileOfOurs(target, O_RDWR, st, path);
    // A file we may write but not read can be written, but not restored.
    const bool readable = fd >= 0;
    if (!readable && errno == EACCES)
        fd = OpenFileOfOurs(target, O_WRONLY, st, path);
    if (fd < 0)
        ThrowSystemError(path, errno);
    FileCloser closer(fd);
    // The lock tells the readers in other copies of the program that the
    // journal is alive. A lock that someone else holds does not stop the save:
    // nothing coordinates writers beyond this.
    ::flock(fd, LOCK_EX | LOCK_NB);
    const std::string old = readable ? ReadFd(fd, st, path) : std::string();
    const std::string journal = readable ? WriteJournal(target, parts, fd, st, old, bytes, path) : std::string();
    try {
        // The sink hands on one MiB at a time.
        WriteAllFrom(fd, bytes, path, SaveStep::InPlaceWritten);
        TruncateFd(fd, static_cast<off_t>(bytes.Size()), path);
        Step(SaveStep::InPlaceCut);
        SyncFd(fd, path);
        Step(SaveStep::InPlaceFlushed);
    } catch (...) {
        if (readable) {
            // As far as it goes: the failure raised is the first one. The
            // journal stays unless the old bytes are whole again.
            try {
                WriteAllAt(fd, old, 0, path);
                TruncateFd(fd, static_cast<off_t>(old.size()), path);
                SyncFd(fd, path);
                ::unlink(journal.c_str());
            } catch (...) {
            }
        }
        throw;
    }
    const FileStamp stamp = StampOfFd(fd, path);
    if (readable) {
        ::unlink(journal.c_str());
        Step(SaveStep::JournalRemoved);
    }
    return stamp;
}

} // namespace

FileStamp WriteWholeFile(const std::string& path, std::string_view bytes)
{
    return WriteWholeFile(path, ViewSource(bytes));
}

FileStamp WriteWholeFile(const std::string& path, const ByteSource& bytes)
{
    const std::string target = ResolveTarget(path);
    const PathParts parts = SplitPath(target);
    if (parts.name.empty())
        ThrowSystemError(path, EISDIR);
    const std::string stem = TemporaryStem(parts.name);
    RemoveLeftoverTemporaries(parts.folder, stem);

    // The existing file must be writable: a folder, a read-only file or a
    // read-only file system fails here, as writing it in place would, instead
    // of being replaced by the rename.
    struct stat old;
    const int oldFd = OpenFileOfOurs(target, O_WRONLY, old, path);
    if (oldFd < 0 && errno != ENOENT)
        ThrowSystemError(path, errno);
    const FileCloser oldCloser(oldFd);
    if (oldFd >= 0) {
        // A killed save's journal holds the bytes last saved whole: they come
        // back before this save keeps the file's bytes as its own old ones.
        struct stat st;
        const int readFd = OpenFileOfOurs(target, O_RDONLY, st, path);
        const FileCloser readCloser(readFd);
        if (readFd >= 0)
            RecoverInterruptedSave(target, readFd, st, nullptr);
    }

    // A replacement would leave the other links with the old contents.
    if (oldFd >= 0 && old.st_nlink > 1)
        return WriteInPlace(target, parts, bytes, path);
    if (const std::optional<FileStamp> stamp = Replace(target, parts, stem, oldFd, oldFd >= 0 ? &old : nullptr, bytes,
            path))
        return *stamp;
    return WriteInPlace(target, parts, bytes, path);
}

std::optional<FileStamp> CreateWholeFile(const std::string& path, const ByteSource& bytes)
{
    const PathParts parts = SplitPath(path);
    if (parts.name.empty())
        ThrowSystemError(path, EISDIR);
    const std::string stem = TemporaryStem(parts.name);
    RemoveLeftoverTemporaries(parts.folder, stem);
    TempFile temp(parts.folder, stem);
    if (const int error = temp.Create(); error != 0)
        ThrowSystemError(path, error);
    Step(SaveStep::TemporaryCreated);
    WriteAllFrom(temp.fd(), bytes, path);
    SyncFd(temp.fd(), path);
    Step(SaveStep::TemporaryWritten);
    std::optional<FileStamp> stamp = temp.PublishNew(path, path);
    if (stamp) {
        Step(SaveStep::Replaced);
        SyncFolder(parts.folder, path);
    }
    return stamp;
}

} // namespace storage::fileio

namespace storage {

bool CreateWholeFile(const std::string& path, std::string_view bytes)
{
    return fileio::CreateWholeFile(path, fileio::detail::ViewSource(bytes)).has_value();
}

} // namespace storage
