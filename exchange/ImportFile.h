// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a file to import, and writing its items into new lessons of a
// course.
#include "exchange/ImportedItems.h"
#include "storage/LessonFiles.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace exchange {

// Reads the file at path (file-system bytes) as its name says: ".kvtml" (or
// any file that starts as XML) as a KVTML document, ".tsv" as TAB-separated,
// anything else as a text table (CSV, Anki's text). A table is read in
// encoding, or in the one its bytes show (TextDecoding.h); a KVTML document
// in the one its XML declaration names, whatever encoding says.
// ImportedItems::Encoding tells which was used. Raises storage::StorageError
// when it cannot be read, FormatError for a broken KVTML document.
ImportedItems ReadImportFile(const std::string& path, std::optional<FileEncoding> encoding = std::nullopt);

// What an import made.
struct ImportResult {
    std::size_t items = 0;
    int lessons = 0;
    std::int32_t first = 0; // the lesson numbers, 0 while none was made
    std::int32_t last = 0;
    bool stopped = false; // the writing was stopped before the last lesson
};

// Told after each lesson written, with the items written so far; false
// stops the writing there.
using ImportProgress = std::function<bool(std::size_t items)>;

// Writes the lessons of items, as choice cuts them, into new lessons of kind
// in course, numbered from the next free number of that kind: each number is
// taken only when no lesson of it exists at the moment of writing (one that
// does, in any letter case, is passed over), so no file is replaced. The
// course folder is made when it is missing. progress is told after each
// lesson; when it says to stop, the lessons written so far stay, each one
// whole, and result.stopped is set. result tells what was made so far, also
// when a failure (StorageError) ends the writing part-way: the lessons
// written before it stay.
void WriteImportedLessons(const std::string& course, storage::LessonKind kind, const ImportedItems& items,
    const ImportChoice& choice, ImportResult& result, const ImportProgress& progress = {});

// "Importováno 1 234 položek do lekcí 4–28 kurzu Kurz."; for an import
// stopped part-way "Import zrušen: vytvořeny lekce 4–28 (1 234 položek)."
QString ImportMessage(const ImportResult& result, const QString& course);

} // namespace exchange
