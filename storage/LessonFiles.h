// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lesson files: <course>/<n>.slo (words) and <course>/<n>.fra (phrases), one
// item per line, "English;Czech", CR LF. Texts are bytes as they stand
// (Windows-1250); nothing here converts them. Failures raise StorageError.
// Reading a lesson first puts back its old bytes when an in-place save of it
// was killed part-way (fileio::OpenRegularFile).
#include "storage/FileStamp.h"
#include "storage/Item.h"
#include "storage/ItemTable.h"
#include "storage/LessonRows.h"
#include "storage/PathLookup.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace storage {

namespace fileio {
class JournalScan;
}

enum class LessonKind { Words, Phrases };

// "<number><.slo|.fra>"; number is used exactly as given.
std::string LessonName(const std::string& number, LessonKind kind);

// "<course>/<number><.slo|.fra>", joined unchanged. The file that stands for
// it in another letter case is FindPath's answer.
std::string LessonFileName(const std::string& course, const std::string& number, LessonKind kind);

// True when any directory entry of exactly that name exists. Raises nothing:
// an entry that cannot be looked at (a folder on the way unreadable) counts
// as none.
bool LessonExists(const std::string& path);

// What reading a lesson left out of its items: lines of the file that the
// items, written again, do not give back. Line numbers count the file's lines
// from 1. A line that holds only one of its two texts is no loss of the
// reading: it is an item with one empty text.
struct SkippedLines {
    // Some line numbers of one kind of loss: the first kListed, and how many
    // there were in all.
    struct Lines {
        static constexpr std::size_t kListed = 5;
        std::size_t count = 0;
        std::vector<std::size_t> first;
        void Add(std::size_t line);
    };
    Lines blank;       // neither text: the item is an empty row
    Lines extraFields; // a second ";": the third field and what follows it
    Lines loneCRs;     // a CR that does not end the line, dropped from its text
    // The line of the Ctrl+Z mark that ended the reading while text followed
    // it (anything but line ends and further marks); 0 when none did.
    std::size_t endMark = 0;

    bool empty() const { return blank.count == 0 && extraFields.count == 0 && loneCRs.count == 0 && endMark == 0; }
};

// Appends the items of an existing lesson file to `into`, in file order.
// Reading stops at a Ctrl+Z that starts a line: nothing after it is looked
// at, and no memory is set aside for it. The file's bytes are read straight
// into the table and split there, so a lesson costs its size and eight
// bytes a line. A lesson too large for one table raises StorageError (EFBIG);
// on any failure `into` keeps the items it had. When stamp is given it
// receives the version of the file that was read, and skipped (emptied first)
// what the reading left out.
void ReadLessonItems(const std::string& path, ItemTable& into, FileStamp* stamp = nullptr,
    SkippedLines* skipped = nullptr);

// Appends the items of an existing lesson file to `into` as ReadLessonItems
// does, writing nothing: where ReadLessonItems would first complete a killed
// save, the items are those the completed file would hold, and the file and
// its journal stay as they are (fileio::OpenRegularFileUntouched). For
// readers that must not change a course, such as the desktop reminder.
void PeekLessonItems(const std::string& path, ItemTable& into);

// Reads the lessons of one drill, many in a row. Each folder is listed once
// for the journals of interrupted saves (and JournalFolder() once), instead
// of two looks for journals a file; a journal made after that is not seen.
class LessonReader {
public:
    LessonReader();
    ~LessonReader();
    LessonReader(const LessonReader&) = delete;
    LessonReader& operator=(const LessonReader&) = delete;

    // The lookup of lesson names in folder, from one listing of it that also
    // serves this reader's look for journals there.
    FolderLookup LookupIn(const std::string& folder);

    // Appends the items of the lesson at path, as ReadLessonItems does;
    // false, with nothing read, when no entry of that name exists. Raises
    // StorageError as ReadLessonItems does.
    bool ReadIfExists(const std::string& path, ItemTable& into);

    // Appends the items of the lessons at paths that exist, in that order,
    // as ReadIfExists does for each; ends[i] receives into.size() after
    // paths[i]. Many lessons in folders with no journal are read on two
    // threads, each half into a table of its own, joined in order at the
    // end. Raises StorageError as ReadIfExists does, for the first lesson in
    // order that fails; into then holds what was read before it, or less.
    void ReadAll(const std::vector<std::string>& paths, ItemTable& into, std::vector<std::size_t>& ends);

    // From this many lessons on, ReadAll may use a second thread.
    static constexpr std::size_t kTwoThreadsFrom = 16;

private:
    std::unique_ptr<fileio::JournalScan> scan_;
};

// Writes the complete rows (both texts non-empty) with CR LF line ends and
// returns how many lines were written; stamp, when given, receives the
// version of the file written. The lesson is replaced atomically where it can
// be and rewritten in place where it must be (see fileio::WriteWholeFile);
// a failure is always raised.
int WriteLessonItems(const std::string& path, const std::vector<Item>& rows, FileStamp* stamp = nullptr);
int WriteLessonItems(const std::string& path, const ItemTable& rows, FileStamp* stamp = nullptr);
// The same for rows made while they are read: each text is asked for twice
// (its size, then its bytes), or three times when the lesson is rewritten in
// place, and never held whole here.
int WriteLessonItems(const std::string& path, const LessonRows& rows, FileStamp* stamp = nullptr);

// Creates a new lesson of the complete rows, as WriteLessonItems writes them,
// only if no directory entry of that name exists at the moment of writing: a
// file made meanwhile, by another copy of the program say, is never replaced
// (fileio::CreateWholeFile). Returns the lines written; 0 when no row is
// complete, and then nothing is created; nothing when the name was taken,
// and then nothing is written. Other failures raise StorageError.
std::optional<int> CreateLessonItems(const std::string& path, const std::vector<Item>& rows,
    FileStamp* stamp = nullptr);
std::optional<int> CreateLessonItems(const std::string& path, const LessonRows& rows, FileStamp* stamp = nullptr);

// Removes the lesson file; a failure (also a missing file) raises
// StorageError and leaves the folder as it was.
void DeleteLesson(const std::string& path);

// The number to offer a new lesson of a course that counts count lessons of
// that kind: count + 1, or, when a lesson of that number exists (in any
// letter case, as FindPath finds it), the first number after it that names
// no lesson. An empty course has no lessons: count + 1. Raises nothing: in a
// folder that cannot be listed only names spelled exactly count.
std::int32_t NextFreeLessonNumber(const std::string& course, LessonKind kind, std::int32_t count);
// The same over a lookup of the course folder, for many lessons in a row:
// the folder is listed at most once, and what it lists is what counts.
std::int32_t NextFreeLessonNumber(FolderLookup& lessons, LessonKind kind, std::int32_t count);

} // namespace storage
