#include "storage/FileIo.h"

#include "storage/StorageError.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>

namespace storage::fileio {

namespace {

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

std::string RandomSuffix()
{
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32)};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
    std::string suffix(6, 'X');
    for (char& c : suffix)
        c = kChars[pick(generator)];
    return suffix;
}

void WriteAll(int fd, std::string_view bytes, const std::string& path)
{
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowSystemError(path, errno);
        }
        if (n == 0)
            ThrowSystemError(path, EIO); // no progress and no reason given
        p += n;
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

// The temporary file: created exclusively with a hidden name next to the
// target, removed again unless it has been renamed into place.
class TempFile {
public:
    TempFile(const PathParts& parts, const std::string& reportPath)
    {
        // Keep the name within NAME_MAX however long the target's name is.
        const std::string stem = parts.name.substr(0, std::min<std::size_t>(parts.name.size(), NAME_MAX - 16));
        for (int attempt = 0;; ++attempt) {
            path_ = parts.folder + "/." + stem + "." + RandomSuffix();
            // 0666 here lets the kernel apply the umask (and default ACLs).
            fd_ = OpenRetry(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (fd_ >= 0)
                return;
            const int error = errno;
            if (error != EEXIST || attempt == 100) {
                path_.clear();
                ThrowSystemError(reportPath, error);
            }
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        CloseQuietly(fd_);
        if (!path_.empty())
            ::unlink(path_.c_str());
    }

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    void Close(const std::string& reportPath)
    {
        const int fd = fd_;
        fd_ = -1;
        // On Linux the descriptor is gone even when close() reports EINTR, and
        // the data has been flushed already; anything else is a real failure.
        if (::close(fd) != 0 && errno != EINTR)
            ThrowSystemError(reportPath, errno);
    }
    void Release() { path_.clear(); }

private:
    std::string path_;
    int fd_ = -1;
};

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

} // namespace

int OpenRegularFile(const std::string& path)
{
    // Not blocking on open: a named pipe in a lesson's place must not hang
    // the program waiting for a writer.
    const int fd = OpenRetry(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        ThrowSystemError(path, errno);
    FileCloser closer(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        ThrowSystemError(path, errno);
    if (S_ISDIR(st.st_mode))
        ThrowSystemError(path, EISDIR);
    if (!S_ISREG(st.st_mode))
        ThrowSystemError(path, EINVAL);
    return closer.release();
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

std::string ReadWholeFile(const std::string& path)
{
    const int fd = OpenRegularFile(path);
    FileCloser closer(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        ThrowSystemError(path, errno);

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
void WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    const std::string target = ResolveTarget(path);
    const PathParts parts = SplitPath(target);
    if (parts.name.empty())
        ThrowSystemError(path, EISDIR);

    // An existing target must be one we may write: a folder, a read-only file
    // or a read-only file system fails here, as rewriting it in place would,
    // instead of being replaced by the rename.
    struct stat old {};
    bool replacing = false;
    if (const int fd = OpenRetry(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); fd >= 0) {
        const bool ok = ::fstat(fd, &old) == 0;
        const int error = errno;
        CloseQuietly(fd);
        if (!ok)
            ThrowSystemError(path, error);
        replacing = true;
    } else if (errno != ENOENT) {
        ThrowSystemError(path, errno);
    }
    if (replacing && !S_ISREG(old.st_mode))
        ThrowSystemError(path, EINVAL); // a device or pipe is no lesson file

    TempFile temp(parts, path);
    if (replacing) {
        // Keep the owner and the permission bits of the file we replace. Both
        // are best effort: a file system without Unix permissions refuses
        // them, and that must not make the save fail.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            && ::fchown(temp.fd(), old.st_uid, old.st_gid) != 0) {
            // not ours to give away: the new file stays ours
        }
        if (::fchmod(temp.fd(), old.st_mode & 07777) != 0) {
            // the file system keeps its own idea of permissions
        }
    }
    WriteAll(temp.fd(), bytes, path);
    SyncFd(temp.fd(), path);
    temp.Close(path);
    if (::rename(temp.path().c_str(), target.c_str()) != 0)
        ThrowSystemError(path, errno);
    temp.Release();
    SyncFolder(parts.folder, path);
}

} // namespace storage::fileio
