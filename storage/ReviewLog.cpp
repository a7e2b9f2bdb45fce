// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/ReviewLog.h"

#include "storage/FileIo.h"
#include "storage/StorageError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar
// (H. Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool Digits(std::string_view text, std::size_t at, std::size_t count, unsigned& value)
{
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

// "YYYY-MM-DDTHH:MM:SSZ".
bool ParseTime(std::string_view text, std::int64_t& time)
{
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':'
        || text[19] != 'Z')
        return false;
    unsigned y, mo, d, h, mi, s;
    if (!Digits(text, 0, 4, y) || !Digits(text, 5, 2, mo) || !Digits(text, 8, 2, d) || !Digits(text, 11, 2, h)
        || !Digits(text, 14, 2, mi) || !Digits(text, 17, 2, s))
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
        return false;
    time = DaysFromCivil(y, mo, d) * kSecondsPerDay + h * 3600 + mi * 60 + s;
    return true;
}

void PutNumber(std::string& out, unsigned value, int width)
{
    char digits[8];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(digits, static_cast<std::size_t>(width));
}

void PutEscaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
}

// "YYYY-MM-DDTHH:MM:SSZ" of a time; false (and nothing put) before 1970 or
// after 9999.
bool PutTime(std::string& out, std::int64_t time)
{
    if (time < 0)
        return false;
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(time / kSecondsPerDay, y, m, d);
    if (y > 9999)
        return false;
    const std::int64_t second = time % kSecondsPerDay;
    PutNumber(out, static_cast<unsigned>(y), 4);
    out += '-';
    PutNumber(out, m, 2);
    out += '-';
    PutNumber(out, d, 2);
    out += 'T';
    PutNumber(out, static_cast<unsigned>(second / 3600), 2);
    out += ':';
    PutNumber(out, static_cast<unsigned>(second / 60 % 60), 2);
    out += ':';
    PutNumber(out, static_cast<unsigned>(second % 60), 2);
    out += 'Z';
    return true;
}

// Splits a line at its TABs into exactly count fields; false for any
// other number.
bool SplitFields(std::string_view line, std::string_view* fields, std::size_t count)
{
    std::size_t found = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        if (found == count)
            return false;
        fields[found++] = line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from);
        if (tab == std::string_view::npos)
            break;
        from = tab + 1;
    }
    return found == count;
}

bool ParseKind(std::string_view field, LessonKind& kind)
{
    if (field == "slo")
        kind = LessonKind::Words;
    else if (field == "fra")
        kind = LessonKind::Phrases;
    else
        return false;
    return true;
}

// The field unescaped: the field itself when it holds no backslash, else
// its text appended to buffer (which must have room reserved, so that views
// into it stay valid). False for a bad escape.
bool Unescape(std::string_view field, std::string_view& text, std::string& buffer)
{
    const std::size_t slash = field.find('\\');
    if (slash == std::string_view::npos) {
        text = field;
        return true;
    }
    const std::size_t from = buffer.size();
    buffer.append(field.substr(0, slash));
    for (std::size_t i = slash; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\\') {
            if (++i == field.size())
                return false;
            switch (field[i]) {
            case 't':
                c = '\t';
                break;
            case 'r':
                c = '\r';
                break;
            case 'n':
                c = '\n';
                break;
            case '\\':
                c = '\\';
                break;
            default:
                return false;
            }
        }
        buffer += c;
    }
    text = std::string_view(buffer).substr(from);
    return true;
}

bool IsDeviceId(std::string_view id)
{
    if (id.empty() || id.size() > 64)
        return false;
    return std::all_of(id.begin(), id.end(),
        [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'; });
}

// The most a device-id file holds: the id, at most 64 characters, and its
// line end. Anything larger is no id of ours.
constexpr off_t kDeviceIdFileBytes = 80;

std::string NewDeviceId()
{
    std::random_device random;
    std::string id;
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i)
        id += kHex[random() & 15];
    return id;
}

// The id of this run when path holds something that is no device id file
// (a link, a pipe, a device, a folder, a large file): it is left as it is,
// and a new id, made once per run, is kept nowhere but in memory.
std::string RunDeviceId(const std::string& path)
{
    static std::mutex mutex;
    static std::map<std::string, std::string> ids;
    const std::lock_guard lock(mutex);
    std::string& id = ids[path];
    if (id.empty()) {
        id = NewDeviceId();
        std::fprintf(stderr,
            "lexidril: %s není obyčejný soubor s identifikátorem zařízení; odpovědi se v tomto běhu zapisují pod "
            "identifikátorem %s, který se nikam neukládá.\n",
            path.c_str(), id.c_str());
    }
    return id;
}

// Writes all of bytes at the end of fd; an error code or 0.
int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// The last kReviewLogTailBytes bytes before end (fewer at the file's start);
// fewer when the file has shrunk meanwhile.
std::string BytesBefore(int fd, std::uint64_t end, const std::string& path)
{
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(end, kReviewLogTailBytes));
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size - got, static_cast<off_t>(end - size + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowSystemError(path, errno);
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

} // namespace

std::string FormatReviewLine(const ReviewLine& answer)
{
    std::string line;
    line.reserve(32 + answer.english.size() + answer.czech.size());
    if (!PutTime(line, answer.time))
        return {};
    line += answer.kind == LessonKind::Words ? "\tslo\t" : "\tfra\t";
    line += answer.englishAsked ? "en\t" : "cs\t";
    line += static_cast<char>('0' + std::clamp(answer.grade, 1, 4));
    line += '\t';
    PutEscaped(line, answer.english);
    line += '\t';
    PutEscaped(line, answer.czech);
    line += '\n';
    if (line.size() > kMaxReviewLineBytes)
        line.clear();
    return line;
}

std::string FormatRenameLine(const RenameLine& rename)
{
    std::string line;
    line.reserve(
        40 + rename.oldEnglish.size() + rename.oldCzech.size() + rename.newEnglish.size() + rename.newCzech.size());
    if (!PutTime(line, rename.time))
        return {};
    line += rename.kind == LessonKind::Words ? "\tren\tslo" : "\tren\tfra";
    for (const std::string_view text : {rename.oldEnglish, rename.oldCzech, rename.newEnglish, rename.newCzech}) {
        line += '\t';
        PutEscaped(line, text);
    }
    line += '\n';
    if (line.size() > kMaxReviewLineBytes)
        line.clear();
    return line;
}

bool ParseReviewLine(std::string_view line, ReviewLine& answer, std::string& buffer)
{
    std::string_view fields[6];
    if (!SplitFields(line, fields, 6))
        return false;
    if (!ParseTime(fields[0], answer.time))
        return false;
    if (!ParseKind(fields[1], answer.kind))
        return false;
    if (fields[2] == "en")
        answer.englishAsked = true;
    else if (fields[2] == "cs")
        answer.englishAsked = false;
    else
        return false;
    if (fields[3].size() != 1 || fields[3][0] < '1' || fields[3][0] > '4')
        return false;
    answer.grade = fields[3][0] - '0';
    buffer.clear();
    // Views into buffer must survive the second append.
    buffer.reserve(fields[4].size() + fields[5].size());
    return Unescape(fields[4], answer.english, buffer) && Unescape(fields[5], answer.czech, buffer);
}

bool ParseRenameLine(std::string_view line, RenameLine& rename, std::string& buffer)
{
    std::string_view fields[7];
    if (!SplitFields(line, fields, 7) || fields[1] != "ren")
        return false;
    if (!ParseTime(fields[0], rename.time) || !ParseKind(fields[2], rename.kind))
        return false;
    buffer.clear();
    // Views into buffer must survive the later appends.
    buffer.reserve(fields[3].size() + fields[4].size() + fields[5].size() + fields[6].size());
    return Unescape(fields[3], rename.oldEnglish, buffer) && Unescape(fields[4], rename.oldCzech, buffer)
        && Unescape(fields[5], rename.newEnglish, buffer) && Unescape(fields[6], rename.newCzech, buffer);
}

CivilDate DateOfDay(std::int64_t days)
{
    CivilDate date;
    CivilFromDays(days, date.year, date.month, date.day);
    return date;
}

std::string ReviewFolder(const std::string& courseFolder)
{
    return courseFolder + "/.lexidril";
}

std::vector<std::string> ReviewLogPaths(const std::string& courseFolder)
{
    std::vector<std::string> paths;
    const std::string folder = ReviewFolder(courseFolder);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return paths;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() < 12 || name.substr(0, 8) != "reviews-" || name.substr(name.size() - 4) != ".tsv")
            continue;
        std::string path = folder + "/" + std::string(name);
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            paths.push_back(std::move(path));
    }
    ::closedir(dir);
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string DeviceLogPath(const std::string& courseFolder)
{
    return ReviewFolder(courseFolder) + "/reviews-" + DeviceId() + ".tsv";
}

std::string DeviceId()
{
    const std::string folder = fileio::JournalFolder();
    const std::string path = folder + "/device-id";
    {
        // Neither a link nor a pipe, device or folder is followed or waited
        // for: the file is looked at before a byte is read from it.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0 && errno == ELOOP)
            return RunDeviceId(path);
        if (fd >= 0) {
            fileio::FileCloser closer(fd);
            struct stat st;
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kDeviceIdFileBytes)
                return RunDeviceId(path);
            char text[kDeviceIdFileBytes];
            const ssize_t n = ::read(fd, text, sizeof text);
            std::string_view id(text, n > 0 ? static_cast<std::size_t>(n) : 0);
            while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
                id.remove_suffix(1);
            if (IsDeviceId(id))
                return std::string(id);
        }
    }
    // Made in full beside the place and renamed over it, so a second copy
    // of the program starting at the same moment reads one id or the other,
    // never half of one.
    std::string made(folder);
    for (std::size_t slash = 1; (slash = made.find('/', slash)) != std::string::npos; ++slash) {
        made[slash] = '\0';
        ::mkdir(made.c_str(), 0700);
        made[slash] = '/';
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        ThrowSystemError(folder, errno);
    const std::string id = NewDeviceId();
    const std::string temporary = path + ".new-" + id;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        ThrowSystemError(temporary, errno);
    const int error = WriteAll(fd, id + "\n");
    const int synced = error == 0 && ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    if (error != 0 || synced != 0) {
        ::unlink(temporary.c_str());
        ThrowSystemError(path, error != 0 ? error : synced);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int failed = errno;
        ::unlink(temporary.c_str());
        ThrowSystemError(path, failed);
    }
    return id;
}

void ReadReviewLog(const std::string& path, ReviewLineSink& sink)
{
    ReadReviewLogFrom(path, nullptr, sink);
}

std::optional<ReviewLogEnd> ReadReviewLogFrom(const std::string& path, const ReviewLogEnd* from, ReviewLineSink& sink)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        ThrowSystemError(path, errno);
    fileio::FileCloser closer(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0)
        ThrowSystemError(path, errno);
    if (!S_ISREG(st.st_mode))
        ThrowSystemError(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);

    ReviewLogEnd read;
    read.stamp = FileStamp::Of(st);
    std::uint64_t offset = 0; // of the buffer's first byte in the file
    if (from != nullptr && from->end > 0) {
        // The bytes before the old end tell a log that grew from one
        // rewritten, which would have to be read whole.
        if (static_cast<std::uint64_t>(st.st_size) < from->end || BytesBefore(fd, from->end, path) != from->tail)
            return std::nullopt;
        if (::lseek(fd, static_cast<off_t>(from->end), SEEK_SET) < 0)
            ThrowSystemError(path, errno);
        offset = from->end;
        read.end = from->end;
        read.tail = from->tail;
    }

    // A line is taken from the buffer where it stands; only the start of a
    // line cut by the end of a read is moved to the front.
    constexpr std::size_t kRead = 256 * 1024;
    const std::size_t capacity = kRead + kMaxReviewLineBytes;
    const std::unique_ptr<char[]> buffer(new char[capacity]);
    std::size_t held = 0;  // bytes in buffer
    bool skipping = false; // inside an over-long line, until its LF
    ReviewLine answer;
    RenameLine rename;
    std::string scratch;
    const auto take = [&](std::string_view line) {
        if (ParseReviewLine(line, answer, scratch))
            sink.Take(answer);
        else if (ParseRenameLine(line, rename, scratch))
            sink.TakeRename(rename);
    };
    for (;;) {
        const std::size_t n = fileio::ReadSome(fd, buffer.get() + held, capacity - held, path);
        if (n == 0) {
            // What is held has no LF: a torn last line, read when it is whole.
            if (from == nullptr || read.end != from->end)
                read.tail = BytesBefore(fd, read.end, path);
            return read;
        }
        const std::string_view data(buffer.get(), held + n);
        std::size_t at = 0;
        for (;;) {
            const std::size_t lf = data.find('\n', std::max(at, held));
            if (lf == std::string_view::npos)
                break;
            if (skipping)
                skipping = false;
            else if (lf - at < kMaxReviewLineBytes)
                take(data.substr(at, lf - at));
            at = lf + 1;
        }
        if (at > 0)
            read.end = offset + at;
        std::size_t rest = data.size() - at;
        if (skipping || rest >= kMaxReviewLineBytes) {
            skipping = true;
            rest = 0;
        }
        std::memmove(buffer.get(), buffer.get() + at, rest);
        offset += data.size() - rest;
        held = rest;
    }
}

ReviewLogWriter::ReviewLogWriter(std::string path)
    : path_(std::move(path))
{
}

ReviewLogWriter::~ReviewLogWriter()
{
    if (fd_ < 0)
        return;
    if (unsynced_)
        ::fsync(fd_);
    ::close(fd_);
}

void ReviewLogWriter::Open()
{
    // A log holds the course's texts as the lessons do, and tells what the
    // user learnt when: the folder and the logs made here are the user's
    // alone, whatever the lessons' or the umask's modes. One that exists
    // keeps its mode: the user may have widened it on purpose, and a mode
    // is never widened here.
    const std::size_t slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = path_.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            ThrowSystemError(folder, errno);
    }
    // Read access too, to see how the log ends (Append); a log we may only
    // write is written all the same.
    int fd = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK,
            0600);
    if (fd < 0)
        ThrowSystemError(path_, errno);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = errno != 0 ? errno : EINVAL;
        ::close(fd);
        ThrowSystemError(path_, error);
    }
    fd_ = fd;
}

void ReviewLogWriter::Append(std::string_view line)
{
    if (line.empty())
        return;
    if (fd_ < 0)
        Open();
    // A line cut short by a killed writer (this one or another) would swallow
    // the next: start on a line of its own then.
    struct stat st;
    char last = '\n';
    if (::fstat(fd_, &st) == 0 && st.st_size > 0 && ::pread(fd_, &last, 1, st.st_size - 1) != 1)
        last = '\n';
    std::string joined;
    if (last != '\n') {
        joined.reserve(line.size() + 1);
        joined += '\n';
        joined += line;
        line = joined;
    }
    const ssize_t n = ::write(fd_, line.data(), line.size());
    unsynced_ = true;
    if (n < 0)
        ThrowSystemError(path_, errno);
    if (static_cast<std::size_t>(n) != line.size())
        ThrowSystemError(path_, ENOSPC);
}

void ReviewLogWriter::Sync()
{
    if (fd_ < 0 || !unsynced_)
        return;
    if (::fsync(fd_) != 0)
        ThrowSystemError(path_, errno);
    unsynced_ = false;
}

} // namespace storage
