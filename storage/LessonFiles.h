#pragma once
// Lesson files: <course>/<n>.slo (words) and <course>/<n>.fra (phrases), one
// item per line, "English;Czech", CR LF. Texts are bytes as they stand
// (Windows-1250); nothing here converts them. Failures raise StorageError.
#include <string>
#include <vector>

namespace storage {

enum class LessonKind { Words, Phrases };

struct Item {
    std::string english;
    std::string czech;
    bool operator==(const Item&) const = default;
};

// Creates the course folder (one level) when no entry stands for it, in
// any letter case (FindPath). The outcome is not examined. An empty course
// name does nothing.
void EnsureCourseFolder(const std::string& course);

// "<number><.slo|.fra>"; number is used exactly as given.
std::string LessonName(const std::string& number, LessonKind kind);

// "<course>/<number><.slo|.fra>", joined unchanged. The file that stands for
// it in another letter case is FindPath's answer.
std::string LessonFileName(const std::string& course, const std::string& number, LessonKind kind);

// True when any directory entry of exactly that name exists.
bool LessonExists(const std::string& path);

// The items of an existing lesson file, in file order.
std::vector<Item> ReadLessonItems(const std::string& path);

// Writes the complete rows (both texts non-empty) with CR LF line ends and
// returns how many lines were written. The previous file stays untouched
// unless the whole new contents reached the disk.
int WriteLessonItems(const std::string& path, const std::vector<Item>& rows);

void DeleteLesson(const std::string& path);

} // namespace storage
