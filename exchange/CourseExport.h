// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A course's lessons written out for other programs:
//  - KVTML version 2 (KWordQuiz, Parley): identifiers "en" and "cs", one
//    lesson container per lesson ("Lekce 3", "Fráze 2");
//  - CSV (spreadsheets): UTF-8 with a byte-order mark, comma, RFC 4180
//    quotes, CR LF, a header row "English,Czech"; a text that starts with
//    "=" is written as it is, with no prefix;
//  - Anki's "Notes in Plain Text": UTF-8, "#separator:tab", "#html:false",
//    "#columns:English<TAB>Czech", "#tags column:3", and each note tagged
//    with its lesson ("lekce-3" for words, "fraze-3" for phrases).
#include "storage/ItemTable.h"
#include "storage/LessonFiles.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace exchange {

enum class ExportFormat { Kvtml, Csv, AnkiText };

// The file name ending of a format: ".kvtml", ".csv", ".txt".
QString ExportSuffix(ExportFormat format);

struct CourseLesson {
    storage::LessonKind kind = storage::LessonKind::Words;
    std::int32_t number = 0;
    storage::ItemTable items; // complete items only (both texts)
};

// The lessons of course, words before phrases, each kind by number (1 up
// to its count; a number without a file is passed over). Raises
// StorageError when a lesson cannot be read.
std::vector<CourseLesson> ReadCourseLessons(const std::string& course, bool words, bool phrases);

// The bytes of the file in format; title names the course in a KVTML file.
std::string FormatExport(const std::vector<CourseLesson>& lessons, ExportFormat format, const QString& title);

// Writes bytes to path atomically, as lessons are written: the file holds
// its old bytes or the whole new ones, never a part. With replace false the
// file is made only if no entry of that name exists at the moment it is
// named, and false says the name was taken (nothing written); with replace
// true an existing file is replaced. Raises StorageError.
bool WriteExportFile(const std::string& path, const std::string& bytes, bool replace);

} // namespace exchange
