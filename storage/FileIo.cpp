// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reading, and the POSIX helpers that the saves share.
#include "storage/FileIo.h"

#include "storage/FileIoDetail.h"
#include "storage/Journal.h"
#include "storage/StorageError.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace storage::fileio {

namespace {

std::atomic<bool> unnamedTemporaries{true};
std::atomic<void (*)(SaveStep)> stepHook{nullptr};

} // namespace

namespace detail {

void Step(SaveStep step)
{
    if (const auto hook = stepHook.load())
        hook(step);
}

bool UnnamedTemporaries()
{
    return unnamedTemporaries;
}

int OpenRetry(const char* path, int flags, mode_t mode)
{
    int fd;
    do
        fd = ::open(path, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

void CloseQuietly(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

PathParts SplitPath(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// Where the bytes have to go: a symbolic link is written through to the file
// it names, so the link itself stays; a link that points nowhere names the

std::string ResolveTarget(const std::string& path)
{
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t n = ::readlink(at.c_str(), link.data(), link.size());
        if (n < 0)
            ThrowSystemError(path, errno);
        link.resize(static_cast<std::size_t>(n));
        const auto slash = at.rfind('/');
        if (!link.starts_with('/') && slash != std::string::npos)
            link.insert(0, at, 0, slash + 1);
        at = std::move(link);
    }
    ThrowSystemError(path, ELOOP);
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

// Reads the file at fd whole from its start and leaves its offset at the start.
std::string ReadFromStart(int fd, const std::string& path)
{
    struct stat st;
    if (::lseek(fd, 0, SEEK_SET) != 0 || ::fstat(fd, &st) != 0)
        ThrowSystemError(path, errno);
    std::string data = ReadFd(fd, st, path);
    if (::lseek(fd, 0, SEEK_SET) != 0)
        ThrowSystemError(path, errno);
    return data;
}

void WriteAllFrom(int fd, const ByteSource& bytes, const std::string& path, std::optional<SaveStep> step)
{
    off_t at = 0;
    ByteSink sink(bytes.Size(), [&](std::string_view chunk) {
        WriteAllAt(fd, chunk, at, path);
        at += static_cast<off_t>(chunk.size());
        if (step)
            Step(*step);
    });
    bytes.Produce(sink);
    sink.Finish();
}

} // namespace detail

using namespace detail;

int OpenRegularFile(const std::string& path, FileStamp* stamp, JournalScan* scan)
{
    struct stat st;
    const int fd = OpenFileOfOurs(path, O_RDONLY, st, path);
    if (fd < 0)
        ThrowSystemError(path, errno);
    FileCloser closer(fd);
    if (RecoverInterruptedSave(path, fd, st, scan) && ::fstat(fd, &st) != 0)
        ThrowSystemError(path, errno);
    if (stamp)
        *stamp = FileStamp::Of(st);
    return closer.release();
}

int OpenRegularFileUntouched(const std::string& path, FileStamp* stamp)
{
    struct stat st;
    const int fd = OpenFileOfOurs(path, O_RDONLY, st, path);
    if (fd < 0)
        ThrowSystemError(path, errno);
    FileCloser closer(fd);
    const std::optional<std::string> completed = PeekInterruptedSave(path, fd, st);
    if (!completed) {
        if (stamp)
            *stamp = FileStamp::Of(st);
        return closer.release();
    }
    // The bytes a read that completes the save would see, in a file of
    // memory's own that the caller reads like the lesson.
    const int memory = static_cast<int>(::memfd_create("lexidril-peek", MFD_CLOEXEC));
    if (memory < 0)
        ThrowSystemError(path, errno);
    FileCloser memoryCloser(memory);
    WriteAllAt(memory, *completed, 0, path);
    struct stat written;
    if (::fstat(memory, &written) != 0)
        ThrowSystemError(path, errno);
    if (stamp)
        *stamp = FileStamp::Of(written);
    return memoryCloser.release();
}

std::string ReadWholeFileUntouched(const std::string& path)
{
    const int fd = OpenRegularFileUntouched(path);
    FileCloser closer(fd);
    return ReadFromStart(fd, path);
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

ByteSink::ByteSink(std::size_t size, std::function<void(std::string_view)> take)
    : size_(size)
    , take_(std::move(take))
    , buffer_(std::make_unique_for_overwrite<char[]>(std::min(size, kChunk)))
    , at_(buffer_.get())
    , end_(at_ + std::min(size, kChunk))
{
}

ByteSink::~ByteSink() = default;

void ByteSink::PutLong(std::string_view bytes)
{
    char* const buffer = buffer_.get();
    while (!bytes.empty()) {
        if (at_ == buffer && bytes.size() >= kChunk) {
            Take(bytes.substr(0, kChunk));
            bytes.remove_prefix(kChunk);
            continue;
        }
        const std::size_t room = static_cast<std::size_t>(end_ - at_);
        if (room == 0) // a buffer shorter than a chunk is full only at the end
            throw std::logic_error("more bytes than announced");
        const std::size_t n = std::min(room, bytes.size());
        std::memcpy(at_, bytes.data(), n);
        at_ += n;
        bytes.remove_prefix(n);
        if (at_ - buffer == static_cast<std::ptrdiff_t>(kChunk)) {
            Take({buffer, kChunk});
            at_ = buffer;
        }
    }
}

void ByteSink::Take(std::string_view chunk)
{
    if (chunk.size() > size_ - taken_)
        throw std::logic_error("more bytes than announced");
    taken_ += chunk.size();
    take_(chunk);
}

void ByteSink::Finish()
{
    if (at_ != buffer_.get()) {
        Take({buffer_.get(), static_cast<std::size_t>(at_ - buffer_.get())});
        at_ = buffer_.get();
    }
    if (taken_ != size_)
        throw std::logic_error("fewer bytes than announced");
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

void UseUnnamedTemporaryFiles(bool use)
{
    unnamedTemporaries = use;
}

void SetSaveStepHook(void (*hook)(SaveStep))
{
    stepHook = hook;
}

} // namespace storage::fileio
