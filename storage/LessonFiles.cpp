// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/LessonFiles.h"

#include "storage/FileIo.h"
#include "storage/Journal.h"
#include "storage/PathLookup.h"
#include "storage/StorageError.h"
#include "storage/Work.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <span>
#include <stdexcept>
#include <system_error>
#include <limits>
#include <string_view>

namespace storage {

namespace {

constexpr char kFieldSeparator = ';';
constexpr char kEndOfFile = 26; // Ctrl+Z at the start of a line ends the lesson

} // namespace

std::string LessonName(const std::string& number, LessonKind kind)
{
    return number + (kind == LessonKind::Words ? ".slo" : ".fra");
}

std::string LessonFileName(const std::string& course, const std::string& number, LessonKind kind)
{
    return course + "/" + LessonName(number, kind);
}

bool LessonExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

namespace {

// The first Ctrl+Z that starts a line among bytes[from, size), or size.
std::size_t FindEndMark(const char* bytes, std::size_t from, std::size_t size)
{
    while (from < size) {
        const void* hit = std::memchr(bytes + from, kEndOfFile, size - from);
        if (!hit)
            return size;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes);
        if (at == 0 || bytes[at - 1] == '\n')
            return at;
        from = at + 1;
    }
    return size;
}

} // namespace

void SkippedLines::Lines::Add(std::size_t line)
{
    if (first.size() < kListed)
        first.push_back(line);
    ++count;
}

namespace {

// Whether bytes hold anything but line ends and end marks: text that a mark
// before them keeps from being read.
bool HoldsText(const char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != '\r' && bytes[i] != '\n' && bytes[i] != kEndOfFile)
            return true;
    return false;
}

} // namespace

void ReadLessonItems(const std::string& path, ItemTable& into, FileStamp* stamp, SkippedLines* skipped)
{
    FileStamp opened;
    const int fd = fileio::OpenRegularFile(path, &opened);
    ItemTable::ReadOpenLesson(fd, path, opened, into, stamp, skipped);
}

void PeekLessonItems(const std::string& path, ItemTable& into)
{
    FileStamp opened;
    const int fd = fileio::OpenRegularFileUntouched(path, &opened);
    ItemTable::ReadOpenLesson(fd, path, opened, into, nullptr, nullptr);
}

LessonReader::LessonReader()
    : scan_(std::make_unique<fileio::JournalScan>())
{
}

LessonReader::~LessonReader() = default;

FolderLookup LessonReader::LookupIn(const std::string& folder)
{
    const std::vector<FolderEntry> listing = ListFolder(folder);
    FolderLookup lookup(folder, listing);
    scan_->Take(fileio::detail::SplitPath(lookup.JoinedWith("-")).folder, listing);
    return lookup;
}

bool LessonReader::ReadIfExists(const std::string& path, ItemTable& into)
{
    FileStamp opened;
    int fd = -1;
    try {
        fd = fileio::OpenRegularFile(path, &opened, scan_.get());
    } catch (const StorageError& e) {
        // The open's own answer: no look beforehand. A link that points
        // nowhere is an entry of that name, which cannot be read.
        if (e.code() == ENOENT && !LessonExists(path))
            return false;
        throw;
    }
    ItemTable::ReadOpenLesson(fd, path, opened, into, nullptr, nullptr);
    return true;
}

void LessonReader::ReadAll(const std::vector<std::string>& paths, ItemTable& into, std::vector<std::size_t>& ends)
{
    ends.clear();
    ends.reserve(paths.size());
    const auto read = [this](std::span<const std::string> lessons, ItemTable& table, std::vector<std::size_t>& at) {
        for (const std::string& path : lessons) {
            ReadIfExists(path, table);
            at.push_back(table.size());
        }
    };
    const std::span<const std::string> all(paths);
    // Only where no journal can be met: dealing with one writes files and
    // keeps a record, which is done one lesson at a time.
    if (paths.size() < kTwoThreadsFrom || !scan_->Prepare(paths)) {
        read(all, into, ends);
        return;
    }
    const std::size_t half = paths.size() / 2;
    ItemTable second;
    std::vector<std::size_t> secondEnds;
    std::future<void> later;
    try {
        later = std::async(std::launch::async, [&] { read(all.subspan(half), second, secondEnds); });
    } catch (const std::system_error&) {
        read(all, into, ends); // no second thread to be had
        return;
    }
    // On a failure of the first half the second is waited for (the future's
    // end waits) and its own failure, of a later lesson, is not the one told.
    read(all.first(half), into, ends);
    later.get();
    const std::size_t base = into.size();
    try {
        into.Append(second);
    } catch (const std::length_error&) {
        // Together past the table's limit: the second half is read again
        // into the one table, which names the lesson that passes it.
        second.Clear();
        read(all.subspan(half), into, ends);
        return;
    }
    for (const std::size_t end : secondEnds)
        ends.push_back(base + end);
}

void ItemTable::ReadOpenLesson(int fd, const std::string& path, const FileStamp& opened, ItemTable& into,
    FileStamp* stamp, SkippedLines* skipped)
{
    fileio::FileCloser closer(fd);
    if (stamp)
        *stamp = opened;
    if (skipped)
        *skipped = SkippedLines{};

    // The file goes straight into the free end of the arena, in reads that
    // grow from 64 KiB to 1 MiB: a small lesson takes one read, and a Ctrl+Z
    // mark stops the reading within one read of itself, however much follows.
    constexpr std::size_t kFirstRead = std::size_t{1} << 16;
    constexpr std::size_t kLargestRead = std::size_t{1} << 20;
    const std::size_t base = into.used_;
    std::size_t size = 0; // bytes of the lesson read so far
    try {
        for (std::size_t chunk = kFirstRead;; chunk = std::min(chunk * 2, kLargestRead)) {
            into.Reserve(size + chunk);
            char* const raw = into.bytes_ + base;
            const std::size_t n = fileio::ReadSome(fd, raw + size, chunk, path);
            if (n == 0)
                break;
            const std::size_t end = FindEndMark(raw, size, size + n);
            size += n;
            // A read shorter than asked that reaches the size the file had
            // when it was opened is at its end: no further read to learn it.
            const bool atEnd = n < chunk && size >= static_cast<std::size_t>(std::max<off_t>(opened.size, 0));
            if (end < size) {
                // Text after the mark is lost to a save; a mark that only
                // ends the file (as old editors wrote it) loses nothing. Past
                // this read the file's size tells whether anything follows.
                if (skipped
                    && (HoldsText(raw + end + 1, size - end - 1) || size < static_cast<std::size_t>(opened.size)))
                    skipped->endMark = static_cast<std::size_t>(std::count(raw, raw + end, '\n')) + 1;
                size = end;
                break;
            }
            if (atEnd)
                break;
        }
    } catch (const std::length_error&) {
        ThrowSystemError(path, EFBIG);
    }

    char* const raw = into.bytes_ + base;
    std::size_t lines = static_cast<std::size_t>(std::count(raw, raw + size, '\n'));
    if (size > 0 && raw[size - 1] != '\n')
        ++lines; // a last line without a line end
    into.ReserveItems(lines);

    // Each line's two texts move down to the end of the texts kept so far,
    // which never lies after the line itself.
    std::size_t p = 0;
    std::size_t lineNumber = 0;
    while (p < size) {
        ++lineNumber;
        const void* lf = std::memchr(raw + p, '\n', size - p);
        const std::size_t lineEnd = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - raw) : size;
        char* const line = raw + p;
        std::size_t length = lineEnd - p;
        // A CR before the LF belongs to the line end; any other CR is dropped.
        if (length > 0 && line[length - 1] == '\r')
            --length;
        if (std::memchr(line, '\r', length)) {
            length = static_cast<std::size_t>(std::remove(line, line + length, '\r') - line);
            if (skipped)
                skipped->loneCRs.Add(lineNumber);
        }
        // SharedWork->FieldOf(text, 1 and 2, ';') in one pass over the line:
        // the English text up to the first ";", the Czech text after it up to
        // a second one (or the end); without a ";" the Czech text is empty.
        const std::string_view text(line, length);
        const std::size_t first = text.find(kFieldSeparator);
        const std::size_t second = first == std::string_view::npos ? first : text.find(kFieldSeparator, first + 1);
        const std::string_view english = text.substr(0, first);
        const std::string_view czech = first == std::string_view::npos
            ? std::string_view()
            : text.substr(first + 1, second == std::string_view::npos ? second : second - first - 1);
        if (skipped) {
            if (english.empty() && czech.empty())
                skipped->blank.Add(lineNumber);
            if (second != std::string_view::npos)
                skipped->extraFields.Add(lineNumber);
        }
        const auto offset = [&](std::string_view field) {
            return field.data() ? static_cast<std::size_t>(field.data() - into.bytes_) : into.used_;
        };
        into.KeepInPlace(offset(english), english.size(), offset(czech), czech.size());
        p = lf ? lineEnd + 1 : size;
    }
}

namespace {

// The complete rows (both texts non-empty) as lines, made as they are
// written: a lesson is never laid out in memory a second time.
template <class Rows, class English, class Czech> class LessonBytes final : public fileio::ByteSource {
public:
    LessonBytes(const Rows& rows, std::size_t count, English english, Czech czech)
        : rows_(rows)
        , count_(count)
        , english_(english)
        , czech_(czech)
    {
        for (std::size_t i = 0; i < count_; ++i) {
            if (Complete(i)) {
                size_ += english_(rows_, i).size() + 1 + czech_(rows_, i).size() + 2;
                ++lines_;
            }
        }
    }
    std::size_t Size() const override { return size_; }
    void Produce(fileio::ByteSink& sink) const override
    {
        for (std::size_t i = 0; i < count_; ++i) {
            if (!Complete(i))
                continue;
            sink.Put(english_(rows_, i));
            sink.Put(kFieldSeparator);
            sink.Put(czech_(rows_, i));
            sink.Put(std::string_view("\r\n", 2));
        }
    }
    int Lines() const { return lines_; }

private:
    bool Complete(std::size_t i) const { return !english_(rows_, i).empty() && !czech_(rows_, i).empty(); }

    const Rows& rows_;
    std::size_t count_;
    English english_;
    Czech czech_;
    std::size_t size_ = 0;
    int lines_ = 0;
};

// The same for rows that hand their texts over in pieces: their sizes are
// read first, and which rows are complete kept (a bit a row), so that the
// texts are then made only while they are written.
class PieceLessonBytes final : public fileio::ByteSource {
public:
    explicit PieceLessonBytes(const LessonRows& rows)
        : rows_(rows)
        , complete_(rows.size())
    {
        for (std::size_t i = 0; i < complete_.size(); ++i) {
            const std::size_t english = OutlineOf(rows_, i, true).size;
            const std::size_t czech = english == 0 ? 0 : OutlineOf(rows_, i, false).size;
            if (english != 0 && czech != 0) {
                complete_[i] = true;
                size_ += english + 1 + czech + 2;
                ++lines_;
            }
        }
    }
    std::size_t Size() const override { return size_; }
    void Produce(fileio::ByteSink& sink) const override
    {
        const LessonRows::Put put = [&sink](std::string_view piece) { sink.Put(piece); };
        for (std::size_t i = 0; i < complete_.size(); ++i) {
            if (!complete_[i])
                continue;
            rows_.Text(i, true, put);
            sink.Put(kFieldSeparator);
            rows_.Text(i, false, put);
            sink.Put(std::string_view("\r\n", 2));
        }
    }
    int Lines() const { return lines_; }

private:
    const LessonRows& rows_;
    std::vector<bool> complete_;
    std::size_t size_ = 0;
    int lines_ = 0;
};

// Writes lesson bytes as the whole file at path and returns how many lines
// they hold; a new lesson is created only where no file of its name exists
// (nothing when the name was taken), and only with at least one line.
template <class Bytes>
std::optional<int> WriteBytes(const std::string& path, const Bytes& bytes, bool create, FileStamp* stamp)
{
    if (create && bytes.Lines() == 0)
        return 0;
    std::optional<FileStamp> version;
    if (create)
        version = fileio::CreateWholeFile(path, bytes);
    else
        version = fileio::WriteWholeFile(path, bytes);
    if (!version)
        return std::nullopt;
    if (stamp)
        *stamp = *version;
    return bytes.Lines();
}

// Writes the complete rows and returns how many there were.
template <class Rows, class English, class Czech>
std::optional<int> WriteRows(const std::string& path, const Rows& rows, std::size_t count, English english, Czech czech,
    bool create, FileStamp* stamp)
{
    return WriteBytes(path, LessonBytes<Rows, English, Czech>(rows, count, english, czech), create, stamp);
}

std::optional<int> WriteItems(const std::string& path, const std::vector<Item>& rows, bool create, FileStamp* stamp)
{
    return WriteRows(
        path, rows, rows.size(), [](const auto& r, std::size_t i) -> std::string_view { return r[i].english; },
        [](const auto& r, std::size_t i) -> std::string_view { return r[i].czech; }, create, stamp);
}

std::optional<int> WriteTable(const std::string& path, const ItemTable& rows, bool create, FileStamp* stamp)
{
    return WriteRows(
        path, rows, rows.size(), [](const auto& r, std::size_t i) { return r.English(i); },
        [](const auto& r, std::size_t i) { return r.Czech(i); }, create, stamp);
}

std::optional<int> WriteLessonRows(const std::string& path, const LessonRows& rows, bool create, FileStamp* stamp)
{
    if (const ItemTable* table = rows.Whole())
        return WriteTable(path, *table, create, stamp);
    return WriteBytes(path, PieceLessonBytes(rows), create, stamp);
}

} // namespace

int WriteLessonItems(const std::string& path, const std::vector<Item>& rows, FileStamp* stamp)
{
    return *WriteItems(path, rows, false, stamp);
}

int WriteLessonItems(const std::string& path, const ItemTable& rows, FileStamp* stamp)
{
    return *WriteTable(path, rows, false, stamp);
}

int WriteLessonItems(const std::string& path, const LessonRows& rows, FileStamp* stamp)
{
    return *WriteLessonRows(path, rows, false, stamp);
}

std::optional<int> CreateLessonItems(const std::string& path, const std::vector<Item>& rows, FileStamp* stamp)
{
    return WriteItems(path, rows, true, stamp);
}

std::optional<int> CreateLessonItems(const std::string& path, const LessonRows& rows, FileStamp* stamp)
{
    return WriteLessonRows(path, rows, true, stamp);
}

void DeleteLesson(const std::string& path)
{
    if (::unlink(path.c_str()) != 0)
        ThrowSystemError(path, errno);
}

std::int32_t NextFreeLessonNumber(const std::string& course, LessonKind kind, std::int32_t count)
{
    std::int32_t number = count + 1;
    if (course.empty())
        return number;
    // The folder is listed once, however many numbers are taken.
    FolderLookup lessons(FindPath(course));
    return NextFreeLessonNumber(lessons, kind, count);
}

std::int32_t NextFreeLessonNumber(FolderLookup& lessons, LessonKind kind, std::int32_t count)
{
    std::int32_t number = count + 1;
    while (number < std::numeric_limits<std::int32_t>::max() && lessons.Find(LessonName(std::to_string(number), kind)))
        ++number;
    return number;
}

} // namespace storage
