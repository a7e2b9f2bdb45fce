// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/FileIo.h"

#include "storage/StorageError.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

namespace storage::fileio {

namespace {

std::atomic<bool> unnamedTemporaries{true};
std::atomic<void (*)(SaveStep)> stepHook{nullptr};

void Step(SaveStep step)
{
    if (const auto hook = stepHook.load())
        hook(step);
}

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
// it names, so the link itself stays; a link that points nowhere names the
// file to create.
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

// --- names of our own files beside a target: ".<name>.lexidril-tmp-XXXXXX"
// and ".<name>.lexidril-journal", which nobody would choose for a file of
// their own

constexpr std::size_t kSuffixLength = 6;
constexpr char kSuffixChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kTemporaryMark = ".lexidril-tmp-";
constexpr std::string_view kJournalMark = ".lexidril-journal";

// "." and name, shortened to keep the whole name within NAME_MAX, and mark.
std::string HiddenName(const std::string& name, std::string_view mark, std::size_t more)
{
    const std::size_t keep = std::min(name.size(), NAME_MAX - 1 - mark.size() - more);
    std::string hidden;
    hidden.reserve(1 + keep + mark.size());
    hidden += '.';
    hidden.append(name, 0, keep);
    hidden += mark;
    return hidden;
}

// The temporary names of a target are this stem and a suffix of six letters
// or digits.
std::string TemporaryStem(const std::string& name)
{
    return HiddenName(name, kTemporaryMark, kSuffixLength);
}

std::string JournalName(const std::string& name)
{
    return HiddenName(name, kJournalMark, 0);
}

// The name of a journal kept away from its file; the file is found by its
// device and inode, which an in-place save keeps.
std::string FarJournalName(const struct stat& st)
{
    return std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + std::string(kJournalMark);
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

    // Puts the complete, flushed file in target's place and returns its stamp
    // there (a rename changes the change time).
    FileStamp Publish(const std::string& target, const std::string& reportPath)
    {
        if (path_.empty())
            GiveName(reportPath);
        if (::rename(path_.c_str(), target.c_str()) != 0)
            ThrowSystemError(reportPath, errno);
        path_.clear();
        const FileStamp stamp = StampOfFd(fd_, reportPath);
        // The data has been flushed already: what close() could still report
        // tells nothing about it.
        CloseQuietly(std::exchange(fd_, -1));
        return stamp;
    }

    // Puts the complete, flushed file at target only if no entry of that name
    // exists at this moment, and returns its stamp there; nothing, with the
    // file gone again, when the name is taken. A name is never replaced: an
    // unnamed file is linked there, a named one renamed without replacing.
    std::optional<FileStamp> PublishNew(const std::string& target, const std::string& reportPath)
    {
        if (path_.empty()) {
            if (!LinkUnnamed(target, reportPath))
                return std::nullopt;
        } else if (!RenameNoReplace(reportPath, target)) {
            return std::nullopt;
        }
        const FileStamp stamp = StampOfFd(fd_, reportPath);
        CloseQuietly(std::exchange(fd_, -1));
        return stamp;
    }

private:
    std::string NewName() const { return folder_ + "/" + stem_ + RandomSuffix(); }

    // Links the unnamed file as path; false when an entry of that name exists.
    bool LinkUnnamed(const std::string& path, const std::string& reportPath)
    {
        // AT_EMPTY_PATH needs a privilege that ordinary users lack; the link
        // through /proc does the same for them.
        int rc = ::linkat(fd_, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
        if (rc != 0 && errno != EEXIST) {
            const std::string procPath = "/proc/self/fd/" + std::to_string(fd_);
            rc = ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
        }
        if (rc == 0)
            return true;
        if (errno != EEXIST)
            ThrowSystemError(reportPath, errno);
        return false;
    }

    // Renames the named file to target unless an entry of that name exists
    // (then it stays under its own name, removed by the destructor).
    bool RenameNoReplace(const std::string& reportPath, const std::string& target)
    {
        int rc = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that cannot rename without replacing: a hard link
            // cannot replace either.
            rc = ::link(path_.c_str(), target.c_str());
            if (rc == 0)
                ::unlink(path_.c_str());
        }
        if (rc != 0) {
            if (errno != EEXIST)
                ThrowSystemError(reportPath, errno);
            return false;
        }
        path_.clear();
        return true;
    }

    // Links the unnamed file under a temporary name, from where it is renamed:
    // linkat() cannot replace an existing target.
    void GiveName(const std::string& reportPath)
    {
        for (int attempt = 0;; ++attempt) {
            const std::string path = NewName();
            if (LinkUnnamed(path, reportPath)) {
                path_ = path;
                return;
            }
            if (attempt == 100)
                ThrowSystemError(reportPath, EEXIST);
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

// --- extended attributes

// The names of fd's extended attributes, none where the file system has
// none; false when they cannot be listed.
bool ListAttributes(int fd, std::vector<std::string>& names)
{
    names.clear();
    std::string list;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t n = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
        if (n >= 0) {
            list.resize(static_cast<std::size_t>(n));
            break;
        }
        if (errno != ERANGE) // else the list grew in between: ask again
            return false;
    }
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find('\0', at), list.size());
        names.emplace_back(list, at, end - at);
        at = end + 1;
    }
    return true;
}

std::optional<std::string> AttributeValue(int fd, const std::string& name)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t n = size == 0 ? 0 : ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (n >= 0) {
            value.resize(static_cast<std::size_t>(n));
            return value;
        }
        if (errno != ERANGE)
            return std::nullopt;
    }
}

// Gives to exactly from's extended attributes, POSIX ACLs included: what the
// new file got on its own (a folder's default ACL) goes, what the old one had
// comes. False where that cannot be done, for a name that we may not read or
// write, or a file system that keeps fewer than the old one had.
bool CopyAttributes(int from, int to)
{
    std::vector<std::string> wanted;
    std::vector<std::string> present;
    if (!ListAttributes(from, wanted) || !ListAttributes(to, present))
        return false;
    for (const std::string& name : present) {
        if (std::find(wanted.begin(), wanted.end(), name) == wanted.end() && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    }
    for (const std::string& name : wanted) {
        const std::optional<std::string> value = AttributeValue(from, name);
        if (!value)
            return false;
        if (AttributeValue(to, name) != value && ::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0)
            return false;
    }
    return true;
}

// --- the journal of an in-place save

// Tells a torn file from a whole one. Not a cryptographic hash: it only has
// to see that bytes differ, eight at a time. Taken in pieces, as a sink hands
// them on: every piece but the last a multiple of eight bytes.
class Checksum {
public:
    explicit Checksum(std::size_t size)
        : h_(0x243F6A8885A308D3 ^ size)
    {
    }
    void Add(std::string_view bytes)
    {
        if (tailSize_ != 0)
            throw std::logic_error("a checksum's piece after its tail");
        std::size_t at = 0;
        for (; at + 8 <= bytes.size(); at += 8) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + at, 8);
            Mix(word);
        }
        tailSize_ = bytes.size() - at;
        if (tailSize_ != 0)
            std::memcpy(&tail_, bytes.data() + at, tailSize_);
    }
    std::uint64_t Value()
    {
        Mix(tail_);
        return h_;
    }

private:
    void Mix(std::uint64_t word)
    {
        constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15;
        h_ = (h_ ^ word) * kMultiplier;
        h_ ^= h_ >> 29;
    }

    std::uint64_t h_;
    std::uint64_t tail_ = 0;
    std::size_t tailSize_ = 0;
};

std::uint64_t ChecksumOf(std::string_view bytes)
{
    Checksum sum(bytes.size());
    sum.Add(bytes);
    return sum.Value();
}

std::uint64_t ChecksumOf(const ByteSource& bytes)
{
    Checksum sum(bytes.Size());
    ByteSink sink(bytes.Size(), [&sum](std::string_view chunk) { sum.Add(chunk); });
    bytes.Produce(sink);
    sink.Finish();
    return sum.Value();
}

// Writes bytes at fd from its start; step, when given, after every chunk.
void WriteAllFrom(int fd, const ByteSource& bytes, const std::string& path, std::optional<SaveStep> step = {})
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

// A journal is this text header, an empty line and the old bytes.
constexpr std::string_view kJournalMagic = "lexidril journal 1\n";

struct JournalHeader {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t oldSize = 0;
    std::uint64_t oldSum = 0;
    std::uint64_t newSize = 0;
    std::uint64_t newSum = 0;
};

struct JournalField {
    std::string_view key;
    std::uint64_t JournalHeader::*value;
    int base;
};

constexpr JournalField kJournalFields[] = {
    {"device", &JournalHeader::device, 10},
    {"inode", &JournalHeader::inode, 10},
    {"old-size", &JournalHeader::oldSize, 10},
    {"old-sum", &JournalHeader::oldSum, 16},
    {"new-size", &JournalHeader::newSize, 10},
    {"new-sum", &JournalHeader::newSum, 16},
};

std::string JournalText(const JournalHeader& header)
{
    std::string text(kJournalMagic);
    for (const JournalField& field : kJournalFields) {
        char number[24];
        const auto result = std::to_chars(number, number + sizeof number, header.*field.value, field.base);
        text.append(field.key).append(" ").append(number, result.ptr).append("\n");
    }
    return text + "\n";
}

// The header of a whole journal, and its old bytes in old; nothing for a
// file that is not a whole journal.
std::optional<JournalHeader> ParseJournal(std::string_view data, std::string_view& old)
{
    if (!data.starts_with(kJournalMagic))
        return std::nullopt;
    const std::size_t end = data.find("\n\n");
    if (end == std::string_view::npos)
        return std::nullopt;
    std::string_view fields = data.substr(kJournalMagic.size(), end + 1 - kJournalMagic.size());
    JournalHeader header;
    for (const JournalField& field : kJournalFields) {
        const std::size_t lineEnd = fields.find('\n');
        std::string_view line = fields.substr(0, lineEnd);
        fields.remove_prefix(lineEnd == std::string_view::npos ? fields.size() : lineEnd + 1);
        if (!line.starts_with(field.key) || line.size() <= field.key.size() || line[field.key.size()] != ' ')
            return std::nullopt;
        line.remove_prefix(field.key.size() + 1);
        const auto result = std::from_chars(line.data(), line.data() + line.size(), header.*field.value, field.base);
        if (result.ec != std::errc() || result.ptr != line.data() + line.size())
            return std::nullopt;
    }
    old = data.substr(end + 2);
    if (!fields.empty() || old.size() != header.oldSize || ChecksumOf(old) != header.oldSum)
        return std::nullopt;
    return header;
}

// Creates folder and the folders above it that are missing, for us alone;
// 0, or the errno of the failure.
int MakeFolders(const std::string& folder)
{
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at < folder.size() && folder[at] != '/')
            continue;
        if (::mkdir(folder.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

// Writes header and old into a new file in folder, flushes it and names it
// journal, so that a journal under its name is always whole; 0, or the errno
// when folder takes no new file. Other failures raise StorageError. The
// journal can be read by us and by those who can read the file (st).
int TryWriteJournal(const std::string& folder, const std::string& stem, const std::string& journal,
    const struct stat& st, std::string_view header, std::string_view old, const std::string& path)
{
    TempFile temp(folder, stem);
    if (const int error = temp.Create(); error != 0)
        return error;
    Step(SaveStep::TemporaryCreated);
    // Not a group of ours: then only we and others who may read it.
    const bool sameGroup = ::fchown(temp.fd(), static_cast<uid_t>(-1), st.st_gid) == 0;
    if (::fchmod(temp.fd(), 0600 | (st.st_mode & (sameGroup ? 0066 : 0006))) != 0)
        ThrowSystemError(path, errno);
    WriteAllAt(temp.fd(), header, 0, path);
    WriteAllAt(temp.fd(), old, static_cast<off_t>(header.size()), path);
    SyncFd(temp.fd(), path);
    temp.Publish(journal, path);
    SyncFolder(folder, path);
    Step(SaveStep::JournalWritten);
    return 0;
}

// Keeps the old bytes of the file (st) in a journal, flushed, and returns the
// journal's path: beside the file, or in JournalFolder() where its folder
// takes no new file.
std::string WriteJournal(const PathParts& parts, const struct stat& st, std::string_view old, const ByteSource& bytes,
    const std::string& path)
{
    const std::string header = JournalText({static_cast<std::uint64_t>(st.st_dev),
        static_cast<std::uint64_t>(st.st_ino), old.size(), ChecksumOf(old), bytes.Size(), ChecksumOf(bytes)});
    std::string journal = parts.folder + "/" + JournalName(parts.name);
    const int error = TryWriteJournal(parts.folder, TemporaryStem(parts.name), journal, st, header, old, path);
    if (error == 0)
        return journal;
    if (error != EACCES && error != EPERM && error != EROFS)
        ThrowSystemError(path, error);
    const std::string folder = JournalFolder();
    if (const int made = MakeFolders(folder); made != 0)
        ThrowSystemError(folder, made);
    const std::string name = FarJournalName(st);
    const std::string stem = TemporaryStem(name);
    RemoveLeftoverTemporaries(folder, stem);
    journal = folder + "/" + name;
    if (const int failed = TryWriteJournal(folder, stem, journal, st, header, old, path); failed != 0)
        ThrowSystemError(journal, failed);
    return journal;
}

// Lifts a lock at the end of its scope.
class Unlock {
public:
    explicit Unlock(int fd)
        : fd_(fd)
    {
    }
    Unlock(const Unlock&) = delete;
    Unlock& operator=(const Unlock&) = delete;
    ~Unlock() { ::flock(fd_, LOCK_UN); }

private:
    int fd_;
};

// Deals with the journal of that name for the file target that is open for
// reading at fd (see OpenRegularFile); true when the file's bytes were put
// back.
bool RecoverFromJournal(const std::string& journal, int fd, const struct stat& st, const std::string& target,
    const std::string& path)
{
    const int journalFd = OpenRetry(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (journalFd < 0)
        return false; // none, as nearly always
    FileCloser journalCloser(journalFd);
    struct stat journalSt;
    if (::fstat(journalFd, &journalSt) != 0 || !S_ISREG(journalSt.st_mode))
        return false;
    // A save in progress holds the lock until its journal is gone; one that
    // was killed holds it no longer.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    const Unlock unlock(fd);
    struct stat named;
    if (::stat(journal.c_str(), &named) != 0 || named.st_ino != journalSt.st_ino || named.st_dev != journalSt.st_dev)
        return false; // finished with since we opened it

    const std::string data = ReadFd(journalFd, journalSt, journal);
    std::string_view old;
    const std::optional<JournalHeader> header = ParseJournal(data, old);
    if (!header || header->device != static_cast<std::uint64_t>(st.st_dev)
        || header->inode != static_cast<std::uint64_t>(st.st_ino)) {
        // Not for the file as it is now (it has been replaced since), or not
        // a journal we can use.
        ::unlink(journal.c_str());
        return false;
    }
    const std::string now = ReadFromStart(fd, path);
    const bool whole = (now.size() == header->newSize && ChecksumOf(now) == header->newSum) || now == old;
    if (!whole) {
        struct stat writable;
        const int writeFd = OpenFileOfOurs(target, O_WRONLY, writable, path);
        if (writeFd < 0)
            ThrowSystemError(path, errno);
        FileCloser writeCloser(writeFd);
        if (writable.st_dev != st.st_dev || writable.st_ino != st.st_ino)
            return false; // replaced this very moment: that file has no journal
        WriteAllAt(writeFd, old, 0, path);
        TruncateFd(writeFd, static_cast<off_t>(old.size()), path);
        SyncFd(writeFd, path);
    }
    ::unlink(journal.c_str());
    return !whole;
}

// Both places a journal of the file open at fd may lie; true when its bytes
// were put back.
bool RecoverInterruptedSave(const std::string& path, int fd, const struct stat& st)
{
    const std::string target = ResolveTarget(path);
    const PathParts parts = SplitPath(target);
    bool restored = RecoverFromJournal(parts.folder + "/" + JournalName(parts.name), fd, st, target, path);
    restored = RecoverFromJournal(JournalFolder() + "/" + FarJournalName(st), fd, st, target, path) || restored;
    return restored;
}

// --- the two ways of saving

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
// on a full disk.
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
    const std::string journal = readable ? WriteJournal(parts, st, old, bytes, path) : std::string();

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

int OpenRegularFile(const std::string& path, FileStamp* stamp)
{
    struct stat st;
    const int fd = OpenFileOfOurs(path, O_RDONLY, st, path);
    if (fd < 0)
        ThrowSystemError(path, errno);
    FileCloser closer(fd);
    if (RecoverInterruptedSave(path, fd, st) && ::fstat(fd, &st) != 0)
        ThrowSystemError(path, errno);
    if (stamp)
        *stamp = FileStamp::Of(st);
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
            RecoverInterruptedSave(target, readFd, st);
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

std::string JournalFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/lexidril";
    std::string home;
    if (const char* env = std::getenv("HOME"); env && env[0])
        home = env;
    else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
        home = user->pw_dir;
    return home + "/.local/state/lexidril";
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
