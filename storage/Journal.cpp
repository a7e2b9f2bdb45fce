// SPDX-License-Identifier: GPL-3.0-or-later
// The journal of an in-place save. It holds the file's old bytes and the new
// ones, and names the file it was made for; a later read applies it only to
// that file, and only when the file is exactly what a killed write of those
// bytes leaves. Anything else keeps its bytes, and the old text is set aside
// for the user.
#include "storage/Journal.h"

#include "storage/Recovery.h"
#include "storage/StorageError.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace storage {

namespace {

std::mutex noticesMutex;
std::vector<SetAsideJournal> notices;

void Notice(SetAsideJournal notice)
{
    const std::lock_guard lock(noticesMutex);
    notices.push_back(std::move(notice));
}

} // namespace

std::vector<SetAsideJournal> TakeSetAsideJournals()
{
    const std::lock_guard lock(noticesMutex);
    return std::exchange(notices, {});
}

} // namespace storage

namespace storage::fileio {

using namespace detail;

namespace {

constexpr std::string_view kJournalMark = ".lexidril-journal";
constexpr std::string_view kSetAsideMark = ".lexidril-before-";
constexpr std::string_view kInterruptedMark = ".lexidril-interrupted-";
constexpr std::string_view kDamagedMark = ".lexidril-damaged-journal-";

std::string JournalName(const std::string& name)
{
    return HiddenName(name, kJournalMark, 0);
}

// The name of a journal kept away from its file, in JournalFolder().
std::string FarJournalName(const struct stat& st)
{
    return std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + std::string(kJournalMark);
}

// Tells the bytes of one text from another's. Not a cryptographic hash: it
// only keeps a whole journal from being taken for a damaged one. Taken in
// pieces, as a sink hands them on: every piece but the last a multiple of
// eight bytes.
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

// --- the format
//
// A journal is a text header, an empty line, then the path of the file, its
// old bytes and its new bytes, one after the other:
//
//   lexidril journal 2
//   device 2049
//   inode 1234567
//   birth 1765747800.123456789      ("none" where the file system keeps none)
//   path-size 24
//   old-size 1000
//   old-sum 0123456789abcdef
//   new-size 1200
//   new-sum 0123456789abcdef
//
// The sums are 16 hexadecimal digits, so the header's length is known before
// the new bytes are made: they are written as they come, and the header last.
// The first version ("lexidril journal 1") held the device, inode, the old
// bytes and the new bytes' size and checksum only; it is never applied.

constexpr std::string_view kMagic = "lexidril journal 2\n";
constexpr std::string_view kOldMagic = "lexidril journal 1\n";

// Which file a journal is for. The size and the change times cannot tell it:
// the interrupted write itself changed them.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::optional<std::pair<std::int64_t, std::uint32_t>> birth;
    std::string path;

    bool operator==(const FileIdentity&) const = default;
};

struct Journal {
    FileIdentity file;
    std::string_view old;
    std::string_view now; // the new bytes
};

// The birth time of the file open at fd, where the file system keeps one.
std::optional<std::pair<std::int64_t, std::uint32_t>> BirthOf(int fd)
{
    struct statx sx;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return std::nullopt;
    return std::pair{static_cast<std::int64_t>(sx.stx_btime.tv_sec), sx.stx_btime.tv_nsec};
}

// The path of target with its folder made absolute and free of links, so
// that the same file is named alike however it is reached.
std::string AbsolutePath(const std::string& target)
{
    const PathParts parts = SplitPath(target);
    char resolved[PATH_MAX];
    if (::realpath(parts.folder.c_str(), resolved))
        return std::string(resolved) + (std::strcmp(resolved, "/") == 0 ? "" : "/") + parts.name;
    return target;
}

FileIdentity IdentityOf(int fd, const struct stat& st, const std::string& target)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), BirthOf(fd),
        AbsolutePath(target)};
}

std::string Hex16(std::uint64_t value)
{
    char digits[17];
    const auto end = std::to_chars(digits, digits + 16, value, 16).ptr;
    std::string text(static_cast<std::size_t>(16 - (end - digits)), '0');
    return text.append(digits, end);
}

std::string HeaderText(const FileIdentity& file, std::size_t oldSize, std::uint64_t oldSum, std::size_t newSize,
    std::uint64_t newSum)
{
    std::string text(kMagic);
    text += "device " + std::to_string(file.device) + "\n";
    text += "inode " + std::to_string(file.inode) + "\n";
    if (file.birth) {
        std::string nanoseconds = std::to_string(file.birth->second);
        nanoseconds.insert(0, 9 - std::min<std::size_t>(9, nanoseconds.size()), '0');
        text += "birth " + std::to_string(file.birth->first) + "." + nanoseconds + "\n";
    } else {
        text += "birth none\n";
    }
    text += "path-size " + std::to_string(file.path.size()) + "\n";
    text += "old-size " + std::to_string(oldSize) + "\n";
    text += "old-sum " + Hex16(oldSum) + "\n";
    text += "new-size " + std::to_string(newSize) + "\n";
    text += "new-sum " + Hex16(newSum) + "\n";
    return text + "\n";
}

// Reads "key value\n" off the front of fields.
std::optional<std::string_view> TakeField(std::string_view& fields, std::string_view key)
{
    const std::size_t end = fields.find('\n');
    if (end == std::string_view::npos)
        return std::nullopt;
    std::string_view line = fields.substr(0, end);
    fields.remove_prefix(end + 1);
    if (line.size() <= key.size() || !line.starts_with(key) || line[key.size()] != ' ')
        return std::nullopt;
    return line.substr(key.size() + 1);
}

template <class Number> std::optional<Number> ParseNumber(std::string_view text, int base = 10)
{
    Number value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A journal of this version as its header and sizes describe it, each text
// with whether its own checksum holds; nothing where the header cannot be
// read or the path and the old bytes are not all there.
struct JournalParts {
    Journal journal;
    bool oldHolds = false;
    bool newHolds = false; // all the new bytes are there and their checksum holds
};

std::optional<JournalParts> ParseJournalParts(std::string_view data)
{
    if (!data.starts_with(kMagic))
        return std::nullopt;
    const std::size_t end = data.find("\n\n");
    if (end == std::string_view::npos)
        return std::nullopt;
    std::string_view fields = data.substr(kMagic.size(), end + 1 - kMagic.size());
    std::string_view body = data.substr(end + 2);

    Journal journal;
    const auto device = TakeField(fields, "device");
    const auto inode = TakeField(fields, "inode");
    const auto birth = TakeField(fields, "birth");
    const auto pathSize = TakeField(fields, "path-size");
    const auto oldSize = TakeField(fields, "old-size");
    const auto oldSum = TakeField(fields, "old-sum");
    const auto newSize = TakeField(fields, "new-size");
    const auto newSum = TakeField(fields, "new-sum");
    if (!device || !inode || !birth || !pathSize || !oldSize || !oldSum || !newSize || !newSum || !fields.empty())
        return std::nullopt;
    const auto numbers = std::array{ParseNumber<std::uint64_t>(*device), ParseNumber<std::uint64_t>(*inode),
        ParseNumber<std::uint64_t>(*pathSize), ParseNumber<std::uint64_t>(*oldSize),
        ParseNumber<std::uint64_t>(*oldSum, 16), ParseNumber<std::uint64_t>(*newSize),
        ParseNumber<std::uint64_t>(*newSum, 16)};
    if (std::any_of(numbers.begin(), numbers.end(), [](const auto& n) { return !n; }))
        return std::nullopt;
    journal.file.device = *numbers[0];
    journal.file.inode = *numbers[1];
    if (*birth != "none") {
        const std::size_t dot = birth->find('.');
        const auto seconds = ParseNumber<std::int64_t>(birth->substr(0, dot));
        const auto nanoseconds = dot == std::string_view::npos ? std::nullopt
                                                               : ParseNumber<std::uint32_t>(birth->substr(dot + 1));
        if (!seconds || !nanoseconds)
            return std::nullopt;
        journal.file.birth = std::pair{*seconds, *nanoseconds};
    }
    const std::uint64_t sizes[] = {*numbers[2], *numbers[3], *numbers[5]};
    if (sizes[0] > body.size() || sizes[1] > body.size() - sizes[0])
        return std::nullopt;
    journal.file.path = std::string(body.substr(0, sizes[0]));
    journal.old = body.substr(sizes[0], sizes[1]);
    journal.now = body.substr(sizes[0] + sizes[1]);
    JournalParts parts{journal};
    parts.oldHolds = ChecksumOf(journal.old) == *numbers[4];
    parts.newHolds = sizes[2] == journal.now.size() && ChecksumOf(journal.now) == *numbers[6];
    return parts;
}

// A whole journal of this version; nothing for anything else.
std::optional<Journal> ParseJournal(std::string_view data)
{
    std::optional<JournalParts> parts = ParseJournalParts(data);
    if (!parts || !parts->oldHolds || !parts->newHolds)
        return std::nullopt;
    return std::move(parts->journal);
}

// The old bytes of a whole journal of the first version.
std::optional<std::string_view> ParseOldJournal(std::string_view data)
{
    if (!data.starts_with(kOldMagic))
        return std::nullopt;
    std::string_view fields = data.substr(kOldMagic.size());
    const std::size_t end = fields.find("\n\n");
    if (end == std::string_view::npos)
        return std::nullopt;
    const std::string_view body = fields.substr(end + 2);
    fields = fields.substr(0, end + 1);
    std::optional<std::uint64_t> oldSize;
    std::optional<std::uint64_t> oldSum;
    for (const std::string_view key : {"device", "inode", "old-size", "old-sum", "new-size", "new-sum"}) {
        const auto value = TakeField(fields, key);
        if (!value)
            return std::nullopt;
        if (key == "old-size")
            oldSize = ParseNumber<std::uint64_t>(*value);
        else if (key == "old-sum")
            oldSum = ParseNumber<std::uint64_t>(*value, 16);
    }
    if (!oldSize || !oldSum || *oldSize != body.size() || ChecksumOf(body) != *oldSum)
        return std::nullopt;
    return body;
}

// --- writing one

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

// Writes the journal into a new file in folder, flushes it and names it
// journal, so that a journal under its name is always whole; 0, or the errno
// when folder takes no new file. Other failures raise StorageError. Only we
// may write it; those who may read the file may read it.
int TryWriteJournal(const std::string& folder, const std::string& stem, const std::string& journal,
    const struct stat& st, const FileIdentity& file, std::string_view old, const ByteSource& bytes,
    const std::string& path)
{
    TempFile temp(folder, stem);
    if (const int error = temp.Create(); error != 0)
        return error;
    Step(SaveStep::TemporaryCreated);
    // Not a group of ours: then only we and others who may read it.
    const bool sameGroup = ::fchown(temp.fd(), static_cast<uid_t>(-1), st.st_gid) == 0;
    if (::fchmod(temp.fd(), 0600 | (st.st_mode & (sameGroup ? 0044 : 0004))) != 0)
        ThrowSystemError(path, errno);

    const std::string placeholder = HeaderText(file, old.size(), 0, bytes.Size(), 0);
    auto at = static_cast<off_t>(placeholder.size());
    WriteAllAt(temp.fd(), file.path, at, path);
    at += static_cast<off_t>(file.path.size());
    WriteAllAt(temp.fd(), old, at, path);
    at += static_cast<off_t>(old.size());
    Checksum newSum(bytes.Size());
    ByteSink sink(bytes.Size(), [&](std::string_view chunk) {
        newSum.Add(chunk);
        WriteAllAt(temp.fd(), chunk, at, path);
        at += static_cast<off_t>(chunk.size());
    });
    bytes.Produce(sink);
    sink.Finish();
    WriteAllAt(temp.fd(), HeaderText(file, old.size(), ChecksumOf(old), bytes.Size(), newSum.Value()), 0, path);

    SyncFd(temp.fd(), path);
    temp.Publish(journal, path);
    SyncFolder(folder, path);
    Step(SaveStep::JournalWritten);
    return 0;
}

// --- setting one aside

// "2026-12-14T21-30-05" in local time: when the journal was set aside.
std::string TimeMark()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H-%M-%S", &local);
    return text;
}

// Writes bytes into a new file folder/base<time>[-n], for us alone, flushed;
// its path.
std::string KeepAside(const std::string& folder, const std::string& base, std::string_view bytes,
    const std::string& reportPath)
{
    const std::string stem = folder + "/" + base + TimeMark();
    for (int attempt = 1;; ++attempt) {
        const std::string path = attempt == 1 ? stem : stem + "-" + std::to_string(attempt);
        const int fd = OpenRetry(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST && attempt < 100)
                continue;
            ThrowSystemError(reportPath, errno);
        }
        FileCloser closer(fd);
        try {
            WriteAllAt(fd, bytes, 0, path);
            SyncFd(fd, path);
        } catch (...) {
            ::unlink(path.c_str());
            throw;
        }
        SyncFolder(folder, reportPath);
        return path;
    }
}

// A journal that is not applied is not lost: the text from before the
// interrupted save goes into a file of its own beside it, and so does the
// text the save was writing, which the user may still want; the journal
// goes, and the user is told. Of a damaged journal each text is kept only
// where its own checksum vouches for it; without an old text to keep, the
// journal's bytes are kept as they are, under a name that says so.
void SetAside(const std::string& journal, std::string_view data, const std::string& filePath)
{
    std::optional<std::string_view> old;
    std::optional<std::string_view> now;
    bool damaged = false;
    if (const std::optional<JournalParts> parsed = ParseJournalParts(data)) {
        if (parsed->oldHolds)
            old = parsed->journal.old;
        if (parsed->newHolds)
            now = parsed->journal.now;
        damaged = !parsed->oldHolds || !parsed->newHolds;
    } else {
        old = ParseOldJournal(data); // the first version held the old text only
        damaged = !old;
    }
    const PathParts parts = SplitPath(journal);
    // ".1.slo.lexidril-journal" gives ".1.slo.lexidril-before-<time>", and so
    // does "<device>-<inode>.lexidril-journal" with the file's own name.
    std::string base = parts.name;
    if (base.ends_with(kJournalMark))
        base.resize(base.size() - kJournalMark.size());
    if (!base.starts_with('.'))
        base = SplitPath(filePath).name;
    SetAsideJournal notice{filePath, {}, {}, damaged, {}};
    if (old)
        notice.kept = KeepAside(parts.folder, base + std::string(kSetAsideMark), *old, filePath);
    else
        notice.damagedCopy = KeepAside(parts.folder, base + std::string(kDamagedMark), data, filePath);
    if (now) {
        try {
            notice.interrupted = KeepAside(parts.folder, base + std::string(kInterruptedMark), *now, filePath);
        } catch (...) {
            // The journal stays, for the next read to try again.
            ::unlink((old ? notice.kept : notice.damagedCopy).c_str());
            throw;
        }
    }
    ::unlink(journal.c_str());
    Notice(std::move(notice));
}

// --- applying one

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

// Where the file's bytes, now, stand against a journal of its save.
enum class Shape {
    Whole,     // the old bytes or the new ones, whole
    Torn,      // the new bytes up to `from`, the old ones after
    Something, // anything else: written since, or another file
};

Shape ShapeOf(std::string_view now, const Journal& journal, std::size_t& from)
{
    if (now == journal.now || now == journal.old)
        return Shape::Whole;
    // The new bytes go over the old ones from the start, and the file is cut
    // to the new length only at the end: a killed write leaves a prefix of
    // the new bytes, then the old bytes past it, and a file as long as the
    // longer of the two parts.
    const std::size_t common = std::min(now.size(), journal.now.size());
    from = static_cast<std::size_t>(
        std::mismatch(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(common), journal.now.begin()).first
        - now.begin());
    if (now.size() != std::max(from, journal.old.size()))
        return Shape::Something;
    if (from < journal.old.size() && now.substr(from) != journal.old.substr(from))
        return Shape::Something;
    return Shape::Torn;
}

// Whether a journal file may be trusted at all: ours, written by no one else,
// a plain file (the open refused a symbolic link).
bool Trusted(const struct stat& journal)
{
    return S_ISREG(journal.st_mode) && journal.st_uid == ::geteuid() && (journal.st_mode & 022) == 0;
}

// Deals with the journal of that name for the file target that is open for
// reading at fd; true when the file's bytes were completed.
bool RecoverFromJournal(const std::string& journal, int fd, const struct stat& st, const std::string& target,
    const std::string& path)
{
    const int journalFd = OpenRetry(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (journalFd < 0)
        return false; // none, as nearly always; or a link, which is no journal of ours
    FileCloser journalCloser(journalFd);
    struct stat journalSt;
    if (::fstat(journalFd, &journalSt) != 0 || !Trusted(journalSt))
        return false; // not ours to apply, nor to move: left alone
    // A save in progress holds the lock until its journal is gone; one that
    // was killed holds it no longer.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    const Unlock unlock(fd);
    struct stat named;
    if (::stat(journal.c_str(), &named) != 0 || named.st_ino != journalSt.st_ino || named.st_dev != journalSt.st_dev)
        return false; // finished with since we opened it

    const std::string data = ReadFd(journalFd, journalSt, journal);
    const std::optional<Journal> parsed = ParseJournal(data);
    std::size_t from = 0;
    if (!parsed || parsed->file != IdentityOf(fd, st, target)) {
        SetAside(journal, data, path);
        return false;
    }
    switch (ShapeOf(ReadFromStart(fd, path), *parsed, from)) {
    case Shape::Whole:
        ::unlink(journal.c_str());
        return false;
    case Shape::Something:
        SetAside(journal, data, path);
        return false;
    case Shape::Torn:
        break;
    }
    // The save that was killed is completed: its bytes are whole in the
    // journal, which was on disk before the first of them went over the file.
    struct stat writable;
    const int writeFd = OpenFileOfOurs(target, O_WRONLY, writable, path);
    if (writeFd < 0)
        ThrowSystemError(path, errno);
    FileCloser writeCloser(writeFd);
    if (writable.st_dev != st.st_dev || writable.st_ino != st.st_ino)
        return false; // replaced this very moment: the journal waits for the next read
    WriteAllAt(writeFd, parsed->now.substr(from), static_cast<off_t>(from), path);
    TruncateFd(writeFd, static_cast<off_t>(parsed->now.size()), path);
    SyncFd(writeFd, path);
    ::unlink(journal.c_str());
    return true;
}

} // namespace

JournalScan::JournalScan() = default;
JournalScan::~JournalScan() = default;

const JournalScan::Folder& JournalScan::Listed(const std::string& folder)
{
    // Found without a change to the map once listed (Prepare's promise).
    if (const auto it = folders_.find(folder); it != folders_.end())
        return it->second;
    return folders_[folder] = Sorted(ListFolder(folder));
}

JournalScan::Folder JournalScan::Sorted(const std::vector<FolderEntry>& listing)
{
    Folder folder;
    for (const FolderEntry& entry : listing) {
        if (std::string_view(entry.name).ends_with(kJournalMark))
            folder.journals.insert(entry.name);
        else if (entry.type == DT_LNK || entry.type == DT_UNKNOWN)
            folder.maybeLinks.insert(entry.name);
    }
    return folder;
}

void JournalScan::Take(const std::string& folder, const std::vector<FolderEntry>& listing)
{
    folders_[folder] = Sorted(listing);
}

const std::unordered_set<std::string>& JournalScan::Far()
{
    if (!far_) {
        far_ = std::make_unique<std::unordered_set<std::string>>();
        for (FolderEntry& entry : ListFolder(JournalFolder()))
            if (std::string_view(entry.name).ends_with(kJournalMark))
                far_->insert(std::move(entry.name));
    }
    return *far_;
}

JournalScan::Look JournalScan::LookFor(const std::string& path, const struct stat& st)
{
    const PathParts parts = SplitPath(path);
    const Folder& folder = Listed(parts.folder);
    if (!folder.maybeLinks.empty() && folder.maybeLinks.contains(parts.name))
        return {false, false, true};
    const std::unordered_set<std::string>& far = Far();
    // Nearly always both sets are empty, and no name need be made.
    return {!folder.journals.empty() && folder.journals.contains(JournalName(parts.name)),
        !far.empty() && far.contains(FarJournalName(st)), false};
}

bool JournalScan::Prepare(const std::vector<std::string>& paths)
{
    bool clean = Far().empty();
    std::string last; // the paths of a drill share their folder
    for (const std::string& path : paths) {
        std::string folder = SplitPath(path).folder;
        if (folder == last)
            continue;
        const Folder& listed = Listed(folder);
        clean = clean && listed.journals.empty() && listed.maybeLinks.empty();
        last = std::move(folder);
    }
    return clean;
}

namespace detail {

std::string WriteJournal(const std::string& target, const PathParts& parts, int fd, const struct stat& st,
    std::string_view old, const ByteSource& bytes, const std::string& path)
{
    const FileIdentity file = IdentityOf(fd, st, target);
    std::string journal = parts.folder + "/" + JournalName(parts.name);
    const int error = TryWriteJournal(parts.folder, TemporaryStem(parts.name), journal, st, file, old, bytes, path);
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
    if (const int failed = TryWriteJournal(folder, stem, journal, st, file, old, bytes, path); failed != 0)
        ThrowSystemError(journal, failed);
    return journal;
}

bool RecoverInterruptedSave(const std::string& path, int fd, const struct stat& st, JournalScan* scan)
{
    JournalScan::Look look{true, true, true};
    if (scan) {
        look = scan->LookFor(path, st);
        if (look.oneByOne)
            look = {true, true, true};
        if (!look.beside && !look.far)
            return false;
    }
    const std::string target = look.oneByOne || look.beside ? ResolveTarget(path) : path;
    const PathParts parts = SplitPath(target);
    bool restored = false;
    if (look.beside)
        restored = RecoverFromJournal(parts.folder + "/" + JournalName(parts.name), fd, st, target, path);
    if (look.far)
        restored = RecoverFromJournal(JournalFolder() + "/" + FarJournalName(st), fd, st, target, path) || restored;
    return restored;
}

std::optional<std::string> PeekInterruptedSave(const std::string& path, int fd, const struct stat& st)
{
    const std::string target = ResolveTarget(path);
    const PathParts parts = SplitPath(target);
    // In RecoverInterruptedSave's order: once one journal completes the
    // file, the other finds it whole.
    for (const std::string& journal :
        {parts.folder + "/" + JournalName(parts.name), JournalFolder() + "/" + FarJournalName(st)}) {
        const int journalFd = OpenRetry(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
        if (journalFd < 0)
            continue;
        FileCloser journalCloser(journalFd);
        struct stat journalSt;
        if (::fstat(journalFd, &journalSt) != 0 || !Trusted(journalSt))
            continue;
        const std::string data = ReadFd(journalFd, journalSt, journal);
        const std::optional<Journal> parsed = ParseJournal(data);
        if (!parsed || parsed->file != IdentityOf(fd, st, target))
            continue;
        std::size_t from = 0;
        if (ShapeOf(ReadFromStart(fd, path), *parsed, from) == Shape::Torn)
            return std::string(parsed->now);
    }
    return std::nullopt;
}

} // namespace detail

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

} // namespace storage::fileio
