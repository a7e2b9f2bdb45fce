#pragma once
// Lesson files: <course>/<n>.slo (words) and <course>/<n>.fra (phrases), one
// item per line, "English;Czech", CR LF. Texts are bytes as they stand
// (Windows-1250); nothing here converts them. Failures raise StorageError.
#include "storage/FileStamp.h"
#include "storage/Item.h"
#include "storage/ItemTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace storage {

enum class LessonKind { Words, Phrases };

// Creates the course folder (one level) when no entry stands for it, in
// any letter case (FindPath). The outcome is not examined. An empty course
// name does nothing.
void EnsureCourseFolder(const std::string& course);

// "<number><.slo|.fra>"; number is used exactly as given.
std::string LessonName(const std::string& number, LessonKind kind);

// "<course>/<number><.slo|.fra>", joined unchanged. The file that stands for
// it in another letter case is FindPath's answer.
std::string LessonFileName(const std::string& course, const std::string& number, LessonKind kind);

// The number a new lesson of that kind gets: count + 1 (count: the lessons
// of that kind counted in the course), or, when a lesson file of that number
// exists in any letter case (FindPath), the next number after it that is
// free.
std::int32_t NextFreeLessonNumber(const std::string& course, LessonKind kind, std::int32_t count);

// True when any directory entry of exactly that name exists.
bool LessonExists(const std::string& path);

// Appends the items of an existing lesson file to `into`, in file order.
// Reading stops at a Ctrl+Z that starts a line: nothing after it is looked
// at, and no memory is set aside for it. The file's bytes are read straight
// into the table and split there, so a lesson costs its size and eight
// bytes a line. A lesson too large for one table raises StorageError (EFBIG);
// on any failure `into` keeps the items it had. When stamp is given it
// receives the version of the file that was read.
void ReadLessonItems(const std::string& path, ItemTable& into, FileStamp* stamp = nullptr);
// The same as a list of separate items, for small lessons.
std::vector<Item> ReadLessonItems(const std::string& path, FileStamp* stamp = nullptr);

// Writes the complete rows (both texts non-empty) with CR LF line ends and
// returns how many lines were written; stamp, when given, receives the
// version of the file written. The lesson is replaced atomically where it can
// be and rewritten in place where it must be (see fileio::WriteWholeFile);
// a failure is always raised.
int WriteLessonItems(const std::string& path, const std::vector<Item>& rows, FileStamp* stamp = nullptr);
int WriteLessonItems(const std::string& path, const ItemTable& rows, FileStamp* stamp = nullptr);

void DeleteLesson(const std::string& path);

} // namespace storage
