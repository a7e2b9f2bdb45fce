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
#include "storage/LessonList.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace exchange {

enum class ExportFormat { Kvtml, Csv, AnkiText };

// The file name ending of a format: ".kvtml", ".csv", ".txt".
QString ExportSuffix(ExportFormat format);

// A lesson as storage::ReadCourseLessons reads it.
using CourseLesson = storage::CourseLesson;

// Drops the items that lack a text from each lesson: an export writes
// complete items only.
void KeepCompleteItems(std::vector<CourseLesson>& lessons);

// The lessons named for a message, by kind and in their order:
// "slovíčka 1, 2, 5; fráze 2".
QString LessonNames(const std::vector<CourseLesson>& lessons);

// The bytes of the file in format; title names the course in a KVTML file.
std::string FormatExport(const std::vector<CourseLesson>& lessons, ExportFormat format, const QString& title);

// Writes bytes to path atomically, as lessons are written: the file holds
// its old bytes or the whole new ones, never a part. With replace false the
// file is made only if no entry of that name exists at the moment it is
// named, and false says the name was taken (nothing written); with replace
// true an existing file is replaced. Raises StorageError.
bool WriteExportFile(const std::string& path, const std::string& bytes, bool replace);

} // namespace exchange
