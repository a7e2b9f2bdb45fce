#include "storage/FileIo.h"

#include "storage/StorageError.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>

namespace storage::fileio {

namespace {

std::atomic<bool> unnamedTemporaries{true};

int OpenRetry(const char* path, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Closes a descriptor that was only read from or whose data has already been
// flushed; the result no longer tells anything about the data.
void CloseQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

struct PathParts {
    std::string folder;
    std::string name;
};

PathParts SplitPath(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// Where the bytes have to go: a symbolic link is written through to the file
// it names, so the link itself stays.
std::string ResolveTarget(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        std::string target(resolved);
        std::free(resolved);
        return target;
    }
    return path; // a dangling link: replace the link itself
}

FileStamp StampOfFd(int fd, const std::string& path)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        ThrowSystemError(path, errno);
    return FileStamp::Of(st);
}

// Opens target and makes sure that it is a regular file: a folder, a pipe or a
// device is no file of ours (a pipe or /dev/zero could block or never end).
// Not blocking on open, so a named pipe in a lesson's place cannot hang the
// program waiting for a writer. -1 with errno set when the open fails.
int OpenFileOfOurs(const std::string& target, int flags, struct stat& st, const std::string& path)
{
    const int fd = OpenRetry(target.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    FileCloser closer(fd);
    if (::fstat(fd, &st) != 0)
        ThrowSystemError(path, errno);
    if (S_ISDIR(st.st_mode))
        ThrowSystemError(path, EISDIR);
    if (!S_ISREG(st.st_mode))
        ThrowSystemError(path, EINVAL);
    return closer.release();
}

// --- temporary files: ".<name>.XXXXXX" beside the target

constexpr std::size_t kSuffixLength = 6;
constexpr char kSuffixChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The temporary names of a target are this stem and a suffix of six letters
// or digits. The name is shortened to keep within NAME_MAX however long it is.
std::string TemporaryStem(const std::string& name)
{
    return "." + name.substr(0, std::min<std::size_t>(name.size(), NAME_MAX - 16)) + ".";
}

bool IsSuffixChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsTemporaryName(std::string_view entry, std::string_view stem)
{
    return entry.size() == stem.size() + kSuffixLength && entry.starts_with(stem)
        && std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(stem.size()), entry.end(), IsSuffixChar);
}

std::string RandomSuffix()
{
    thread_local std::mt19937_64 generator{std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32)};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kSuffixChars) - 2);
    std::string suffix(kSuffixLength, 'X');
    for (char& c : suffix)
        c = kSuffixChars[pick(generator)];
    return suffix;
}

// A save that was killed before its rename leaves its temporary file; the
// next save of the same target clears them away. Only regular files of
// exactly that pattern go, and whatever cannot be removed stays quietly.
void RemoveLeftoverTemporaries(const std::string& folder, std::string_view stem)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!IsTemporaryName(entry->d_name, stem))
            continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
}

// Errors by which open() says that it cannot make unnamed files there.
bool NoUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The new contents on their way: preferably an unnamed file (O_TMPFILE),
// which a killed program cannot leave behind, named only once it is complete;
// otherwise a hidden file created under its final temporary name. Removed
// again unless it has been renamed into place.
class TempFile {
public:
    TempFile(std::string folder, std::string stem)
        : folder_(std::move(folder))
        , stem_(std::move(stem))
    {
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        CloseQuietly(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }

    // 0, or the errno of the failure.
    int Create()
    {
        // 0666 lets the kernel apply the umask (and default ACLs).
        if (unnamedTemporaries) {
            fd_ = OpenRetry(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (fd_ >= 0 || !NoUnnamedFiles(errno))
                return fd_ >= 0 ? 0 : errno;
        }
        for (int attempt = 0;; ++attempt) {
            const std::string path = NewName();
            fd_ = OpenRetry(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (fd_ >= 0) {
                path_ = path;
                return 0;
            }
            if (errno != EEXIST || attempt == 100)
                return errno;
        }
    }

    int fd() const { return fd_; }

    // Puts the complete, flushed file in target's place.
    void Publish(const std::string& target, const std::string& reportPath)
    {
        if (path_.empty())
            GiveName(reportPath);
        const int fd = fd_;
        fd_ = -1;
        // On Linux the descriptor is gone even when close() reports EINTR, and
        // the data has been flushed already; anything else is a real failure.
        if (::close(fd) != 0 && errno != EINTR)
            ThrowSystemError(reportPath, errno);
        if (::rename(path_.c_str(), target.c_str()) != 0)
            ThrowSystemError(reportPath, errno);
        path_.clear();
    }

private:
    std::string NewName() const { return folder_ + "/" + stem_ + RandomSuffix(); }

    // Links the unnamed file under a temporary name, from where it is renamed:
    // linkat() cannot replace an existing target.
    void GiveName(const std::string& reportPath)
    {
        // AT_EMPTY_PATH needs a privilege that ordinary users lack; the link
        // through /proc does the same for them.
        const std::string procPath = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0;; ++attempt) {
            const std::string path = NewName();
            int rc = ::linkat(fd_, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
            if (rc != 0 && errno != EEXIST)
                rc = ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
            if (rc == 0) {
                path_ = path;
                return;
            }
            if (errno != EEXIST || attempt == 100)
                ThrowSystemError(reportPath, errno);
        }
    }

    std::string folder_;
    std::string stem_;
    std::string path_; // empty while the file has no name
    int fd_ = -1;
};

// --- writing

void WriteAllAt(int fd, std::string_view bytes, off_t offset, const std::string& path)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, left, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowSystemError(path, errno);
        }
        if (n == 0)
            ThrowSystemError(path, EIO); // no progress and no reason given
        p += n;
        offset += n;
        left -= static_cast<std::size_t>(n);
    }
}

void SyncFd(int fd, const std::string& path)
{
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        ThrowSystemError(path, errno);
}

void TruncateFd(int fd, off_t size, const std::string& path)
{
    int rc;
    do
        rc = ::ftruncate(fd, size);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
        ThrowSystemError(path, errno);
}

void SyncFolder(const std::string& folder, const std::string& reportPath)
{
    const int fd = OpenRetry(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return; // a folder we may write but not read: nothing more we can do
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot flush a folder at all (EINVAL); that is no
    // failure of this save.
    if (rc != 0 && error != EINVAL)
        ThrowSystemError(reportPath, error);
}

std::string ReadFd(int fd, const struct stat& st, const std::string& path)
{
    constexpr std::size_t kChunk = 1 << 16;
    // For a regular file one read normally takes it whole; the byte to spare
    // lets the next read see the end without growing the buffer.
    std::string data;
    data.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : kChunk);
    std::size_t used = 0;
    for (;;) {
        if (used == data.size())
            data.resize(data.size() * 2);
        const std::size_t n = ReadSome(fd, data.data() + used, data.size() - used, path);
        if (n == 0)
            break;
        used += n;
    }
    data.resize(used);
    return data;
}

// The existing file at target when we may write it; nothing when there is
// none. A folder, a read-only file or a read-only file system fails here, as
// writing it in place would, instead of being replaced by the rename.
std::optional<struct stat> WritableTarget(const std::string& target, const std::string& path)
{
    struct stat st;
    const int fd = OpenFileOfOurs(target, O_WRONLY, st, path);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        ThrowSystemError(path, errno);
    }
    FileCloser closer(fd);
    return st;
}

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
// is to be written in place instead.
std::optional<FileStamp> Replace(const std::string& target, const PathParts& parts, const std::string& stem,
    const std::optional<struct stat>& old, std::string_view bytes, const std::string& path)
{
    TempFile temp(parts.folder, stem);
    if (const int error = temp.Create(); error != 0) {
        if (old && (error == EACCES || error == EPERM))
            return std::nullopt; // a folder we may not create files in
        ThrowSystemError(path, error);
    }
    if (old && !TakeOverIdentity(temp.fd(), *old, path))
        return std::nullopt;
    WriteAllAt(temp.fd(), bytes, 0, path);
    SyncFd(temp.fd(), path);
    const FileStamp stamp = StampOfFd(temp.fd(), path);
    temp.Publish(target, path);
    SyncFolder(parts.folder, path);
    return stamp;
}

// Rewrites target in place. The new bytes go over the old ones before the
// file is cut to their length: until then nothing of the old file is lost
// that is not already replaced, and the old blocks stay allocated, so writing
// the old bytes back fits even on a full disk.
FileStamp WriteInPlace(const std::string& target, std::string_view bytes, const std::string& path)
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
    const std::string old = readable ? ReadFd(fd, st, path) : std::string();

    try {
        WriteAllAt(fd, bytes, 0, path);
        TruncateFd(fd, static_cast<off_t>(bytes.size()), path);
        SyncFd(fd, path);
    } catch (...) {
        if (readable) {
            // As far as it goes: the failure raised is the first one.
            try {
                WriteAllAt(fd, old, 0, path);
                TruncateFd(fd, static_cast<off_t>(old.size()), path);
                SyncFd(fd, path);
            } catch (...) {
            }
        }
        throw;
    }
    return StampOfFd(fd, path);
}

} // namespace

int OpenRegularFile(const std::string& path, FileStamp* stamp)
{
    struct stat st;
    const int fd = OpenFileOfOurs(path, O_RDONLY, st, path);
    if (fd < 0)
        ThrowSystemError(path, errno);
    if (stamp)
        *stamp = FileStamp::Of(st);
    return fd;
}

std::size_t ReadSome(int fd, char* buffer, std::size_t size, const std::string& path)
{
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            ThrowSystemError(path, errno);
    }
}

FileCloser::~FileCloser()
{
    CloseQuietly(fd_);
}

std::string ReadWholeFile(const std::string& path, FileStamp* stamp)
{
    const int fd = OpenRegularFile(path, stamp);
    FileCloser closer(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        ThrowSystemError(path, errno);
    return ReadFd(fd, st, path);
}

FileStamp WriteWholeFile(const std::string& path, std::string_view bytes)
{
    const std::string target = ResolveTarget(path);
    const PathParts parts = SplitPath(target);
    if (parts.name.empty())
        ThrowSystemError(path, EISDIR);
    const std::string stem = TemporaryStem(parts.name);
    RemoveLeftoverTemporaries(parts.folder, stem);

    const std::optional<struct stat> old = WritableTarget(target, path);
    // A replacement would leave the other links with the old contents.
    if (old && old->st_nlink > 1)
        return WriteInPlace(target, bytes, path);
    if (const std::optional<FileStamp> stamp = Replace(target, parts, stem, old, bytes, path))
        return *stamp;
    return WriteInPlace(target, bytes, path);
}

void UseUnnamedTemporaryFiles(bool use)
{
    unnamedTemporaries = use;
}

} // namespace storage::fileio
