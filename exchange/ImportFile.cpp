// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ImportFile.h"

#include "exchange/KvtmlReader.h"
#include "exchange/TableReader.h"
#include "storage/CourseFolders.h"
#include "storage/PathLookup.h"
#include "storage/WholeFile.h"
#include "text/GroupedCount.h"

#include <algorithm>
#include <cctype>

namespace exchange {

namespace {

// Only the path's bytes are lowercased, so suffix must be given in lowercase: "LESSON.KVTML"
// matches ".kvtml".
bool NameEndsWith(const std::string& path, std::string_view suffix)
{
    if (path.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), path.end() - static_cast<std::ptrdiff_t>(suffix.size()),
        [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

bool StartsAsXml(const std::string& bytes)
{
    // Skips a UTF-8 byte-order mark and leading whitespace before looking for "<?xml" or "<kvtml".
    std::size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])))
        ++at;
    return bytes.compare(at, 5, "<?xml") == 0 || bytes.compare(at, 6, "<kvtml") == 0;
}

} // namespace

ImportedItems ReadImportFile(const std::string& path, std::optional<FileEncoding> encoding)
{
    std::string bytes = storage::ReadWholeFile(path);
    // An XML start sends the file to the KVTML reader whatever its name ends with.
    if (NameEndsWith(path, ".kvtml") || StartsAsXml(bytes))
        return ReadKvtml(bytes);
    // Only a ".tsv" name selects TAB separation. The bytes are moved, not copied.
    return ReadTable(std::move(bytes), NameEndsWith(path, ".tsv"), encoding);
}

void WriteImportedLessons(const std::string& course, storage::LessonKind kind, const ImportedItems& items,
    const ImportChoice& choice, ImportResult& result, const ImportProgress& progress)
{
    // Reset first, so result only ever tells what this call made.
    result = ImportResult{};
    const std::vector<LessonSpan> lessons = items.Lessons(choice);
    // With nothing to write, not even the course folder is made.
    if (lessons.empty())
        return;
    storage::EnsureCourseFolder(course);
    const storage::LessonCounts counts = storage::CountLessons(course);
    // The course folder is listed once for all the new lessons (each one
    // listing it again made an import of many lessons take time in the
    // square of their number). The lessons made here need no look: the
    // numbers after them are the ones looked up.
    storage::FolderLookup folder(storage::FindPath(course), storage::FolderLookup::Listing::Once);
    std::int32_t number = storage::NextFreeLessonNumber(folder, kind,
        kind == storage::LessonKind::Words ? counts.words : counts.phrases);
    for (const LessonSpan& span : lessons) {
        const ImportedItems::Rows rows = items.LessonRows(span, choice);
        // A number taken meanwhile (by another copy of the program) is
        // passed over: the lesson is only ever created where no file is.
        while (!storage::CreateLessonItems(folder.PathOf(storage::LessonName(std::to_string(number), kind)), rows))
            number = storage::NextFreeLessonNumber(folder, kind, number);
        // first is set by the first lesson made only, while last follows each one.
        if (result.lessons == 0)
            result.first = number;
        result.last = number;
        ++result.lessons;
        result.items += span.to - span.from;
        // A stop is honoured only before the last lesson. After the last one the loop ends
        // normally and stopped stays false.
        if (progress && !progress(result.items) && &span != &lessons.back()) {
            result.stopped = true;
            return;
        }
        number = storage::NextFreeLessonNumber(folder, kind, number);
    }
}

QString ImportMessage(const ImportResult& result, const QString& course)
{
    if (result.stopped) {
        // Czech plural forms: 1 gives "položka", 2–4 give "položky", and any other count (0, 5,
        // 12) gives "položek".
        const QString items = result.items == 1      ? QStringLiteral("%1 položka")
            : result.items >= 2 && result.items <= 4 ? QStringLiteral("%1 položky")
                                                     : QStringLiteral("%1 položek");
        // One lesson shows its number, and more show the range first–last.
        const QString made = result.lessons == 1
            ? QStringLiteral("vytvořena lekce %1").arg(result.first)
            : QStringLiteral("vytvořeny lekce %1–%2").arg(result.first).arg(result.last);
        return QStringLiteral("Import zrušen: %1 (%2).").arg(made, items.arg(text::GroupedCount(result.items)));
    }
    const QString verb = result.items == 1       ? QStringLiteral("Importována %1 položka")
        : result.items >= 2 && result.items <= 4 ? QStringLiteral("Importovány %1 položky")
                                                 : QStringLiteral("Importováno %1 položek");
    const QString lessons = result.lessons == 1 ? QStringLiteral("do lekce %1").arg(result.first)
                                                : QStringLiteral("do lekcí %1–%2").arg(result.first).arg(result.last);
    return QStringLiteral("%1 %2 kurzu %3.").arg(verb.arg(text::GroupedCount(result.items)), lessons, course);
}

} // namespace exchange
