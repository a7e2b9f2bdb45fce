// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary files of a save, and the names of our own files beside a
// target.
#include "storage/FileIoDetail.h"

#include "storage/StorageError.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>

namespace storage::fileio::detail {

namespace {

constexpr std::size_t kSuffixLength = 6;
constexpr char kSuffixChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kTemporaryMark = ".lexidril-tmp-";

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

// Errors by which open() says that it cannot make unnamed files there.
bool NoUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

} // namespace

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

TempFile::TempFile(std::string folder, std::string stem)
    : folder_(std::move(folder))
    , stem_(std::move(stem))
{
}

TempFile::~TempFile()
{
    CloseQuietly(fd_);
    if (!path_.empty())
        ::unlink(path_.c_str());
}

int TempFile::Create()
{
    // 0666 lets the kernel apply the umask (and default ACLs).
    if (UnnamedTemporaries()) {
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

FileStamp TempFile::Publish(const std::string& target, const std::string& reportPath)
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

std::optional<FileStamp> TempFile::PublishNew(const std::string& target, const std::string& reportPath)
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

std::string TempFile::NewName() const
{
    return folder_ + "/" + stem_ + RandomSuffix();
}

// Links the unnamed file as path; false when an entry of that name exists.
bool TempFile::LinkUnnamed(const std::string& path, const std::string& reportPath)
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
bool TempFile::RenameNoReplace(const std::string& reportPath, const std::string& target)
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
void TempFile::GiveName(const std::string& reportPath)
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

} // namespace storage::fileio::detail
