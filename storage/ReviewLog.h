// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The review logs: every recorded answer of a course, one line each, in
// <course>/.lexidril/reviews-<device>.tsv. Each device appends to its own
// file only and reads every device's, so courses kept in a synchronised
// folder merge without a conflict.
//
// A line, UTF-8, fields separated by TAB, ended by LF:
//   2026-12-14T09:30:00Z  slo|fra  en|cs  1..4  English  Czech
// the UTC time to the second, the kind of lesson, the language asked
// (en: the English text was the question), the grade, and the two texts as
// in the lesson with TAB, CR, LF and backslash written as \t, \r, \n, \\.
//
// A line of the kind `ren` says that the editor changed an item's texts in
// place (a typo fixed), so that the card of the old texts hands its history
// to the new ones (both directions):
//   2026-12-14T09:30:00Z  ren  slo|fra  old English  old Czech  new English  new Czech
// Readers that know only answers skip it, as any line they cannot read.
#include "storage/FileStamp.h"
#include "storage/LessonFiles.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

// One answer. Texts are UTF-8 (see Windows1250.h), unescaped.
struct ReviewLine {
    std::int64_t time = 0; // seconds since 1970-01-01 UTC
    LessonKind kind = LessonKind::Words;
    bool englishAsked = false;
    int grade = 3;
    std::string_view english;
    std::string_view czech;
};

// An item's texts changed in place. Texts are UTF-8, unescaped.
struct RenameLine {
    std::int64_t time = 0; // seconds since 1970-01-01 UTC
    LessonKind kind = LessonKind::Words;
    std::string_view oldEnglish;
    std::string_view oldCzech;
    std::string_view newEnglish;
    std::string_view newCzech;
};

// A line longer than this (LF included) is not written, and skipped when
// read: a hostile log costs no more memory than this and a read buffer.
inline constexpr std::size_t kMaxReviewLineBytes = 64 * 1024;

// The line for answer, LF included; empty when it would pass
// kMaxReviewLineBytes or the time has no four-digit year.
std::string FormatReviewLine(const ReviewLine& answer);

// Reads one line (without its LF) into answer, whose texts then point into
// buffer (a scratch string the caller keeps). False for anything that is not
// a review line as written above (a wrong field count, an unknown kind,
// direction or grade, a bad time, a bad escape); answer is then unspecified.
bool ParseReviewLine(std::string_view line, ReviewLine& answer, std::string& buffer);

// The same two for a rename line: empty when it would pass
// kMaxReviewLineBytes or the time has no four-digit year; false for
// anything but a rename line.
std::string FormatRenameLine(const RenameLine& rename);
bool ParseRenameLine(std::string_view line, RenameLine& rename, std::string& buffer);

// The date of a day counted from 1970-01-01 (proleptic Gregorian).
struct CivilDate {
    std::int64_t year = 1970;
    unsigned month = 1;
    unsigned day = 1;
};
CivilDate DateOfDay(std::int64_t days);

// "<course folder>/.lexidril".
std::string ReviewFolder(const std::string& courseFolder);
// The logs of every device in the review folder: its regular files named
// reviews-*.tsv, sorted by name. Raises nothing: a missing or unreadable
// folder has none.
std::vector<std::string> ReviewLogPaths(const std::string& courseFolder);

// This device's log in the review folder: "reviews-<DeviceId()>.tsv".
// Raises StorageError as DeviceId does.
std::string DeviceLogPath(const std::string& courseFolder);

// This device's id: read from device-id in fileio::JournalFolder()
// ($XDG_STATE_HOME/lexidril), made there once as 16 random hex digits when
// it is missing or holds anything but letters, digits and '-' (1 to 64 of
// them). Raises StorageError when it can be neither read nor made. A
// device-id that is no regular file of at most 80 bytes (a symbolic link, a
// pipe, a device, a folder) is neither followed, waited for nor replaced: the
// run then uses an id of its own, made at the first call and kept in memory
// only, and says so once on standard error.
std::string DeviceId();

// Receives the valid lines of a log in file order.
class ReviewLineSink {
public:
    virtual ~ReviewLineSink() = default;
    virtual void Take(const ReviewLine& answer) = 0;
    // A rename line, in file order with the answers; passed over unless a
    // reader wants them.
    virtual void TakeRename(const RenameLine& /*rename*/) {}
};

// Reads a log in pieces and hands each valid complete line to sink (an
// answer to Take, a rename to TakeRename). A last
// line without its LF (a writer killed part-way, or one still writing) is
// ignored, as are invalid and over-long lines; memory stays within a read
// buffer and kMaxReviewLineBytes whatever the file holds. Raises
// StorageError when the file cannot be opened or read (a missing file
// included).
void ReadReviewLog(const std::string& path, ReviewLineSink& sink);

// How far a log was read, to go on from there when it has only grown.
struct ReviewLogEnd {
    FileStamp stamp;       // the version of the file read
    std::uint64_t end = 0; // where the last complete line read ends (0: none)
    std::string tail;      // the bytes just before end (up to kReviewLogTailBytes)
};
inline constexpr std::size_t kReviewLogTailBytes = 64;

// Reads the log as ReadReviewLog does, from the end of a previous reading
// on (from: nothing read before), and says how far it read. Each line is
// handed over exactly once over a series of readings of a growing log: a
// line is read when its LF is there. Nothing when the log is no longer the
// one read before (a file shorter than from->end, or whose bytes before it
// are not from->tail): then nothing is handed to sink, and the caller reads
// it afresh. Raises StorageError as ReadReviewLog does.
std::optional<ReviewLogEnd> ReadReviewLogFrom(const std::string& path, const ReviewLogEnd* from, ReviewLineSink& sink);

// Appends lines to one log. The file and its folder are made when the first
// line comes, for the user alone (the folder 0700, the log 0600: a log holds
// the lessons' texts); a folder or log that exists keeps its mode. Each line
// goes with a single write() on a descriptor opened with O_APPEND, so lines
// of two writers never interleave and a killed writer loses at most the line
// being written.
class ReviewLogWriter {
public:
    // path: the log; its folder is made (one level) when missing.
    explicit ReviewLogWriter(std::string path);
    ReviewLogWriter(const ReviewLogWriter&) = delete;
    ReviewLogWriter& operator=(const ReviewLogWriter&) = delete;
    // Syncs and closes; raises nothing.
    ~ReviewLogWriter();

    // Writes line (FormatReviewLine's, LF included) at the end of the log.
    // Raises StorageError (a short write raises ENOSPC); the log then holds
    // at most a torn last line, which readers ignore and the next Append
    // starts afresh after. An empty line writes nothing.
    void Append(std::string_view line);
    // fsync of what was appended. Raises StorageError.
    void Sync();

    const std::string& Path() const { return path_; }

private:
    void Open();

    std::string path_;
    int fd_ = -1;
    bool unsynced_ = false;
};

} // namespace storage
