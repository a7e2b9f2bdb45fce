// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every lesson file of a course, whatever its number: the daily review, the
// learning overview and export read them all, through ReadCourseLessons.
#include "storage/FileStamp.h"
#include "storage/ItemTable.h"
#include "storage/LessonFiles.h"
#include "storage/StorageError.h"

#include <cstdint>
#include <string>
#include <vector>

namespace storage {

struct LessonFile {
    std::string path;
    std::string name; // the file name without its extension ("12")
    LessonKind kind = LessonKind::Words;
};

// The files (not folders, not hidden) of the course folder (found as
// FindPath finds it) whose names end in ".slo" or ".fra" in any letter case,
// ordered by kind (words first), then by the number their name starts with,
// then by name. Raises nothing: a missing or unreadable folder, or an empty
// course name, has none.
std::vector<LessonFile> ListLessonFiles(const std::string& course);

// One lesson file of a course as read.
struct CourseLesson {
    std::string name; // the file name without its extension ("12")
    LessonKind kind = LessonKind::Words;
    ItemTable items;
    std::int32_t number = 0; // the number the name starts with; 0 for none
};

// A lesson file that could not be read, and why.
struct UnreadableLesson {
    LessonFile file;
    StorageError error;
};

struct CourseLessons {
    std::vector<CourseLesson> lessons;
    std::vector<UnreadableLesson> unreadable;
};

// Reads the lesson file (ReadLessonItems); stamp, when given, receives the
// version read. Raises StorageError.
CourseLesson ReadCourseLesson(const LessonFile& file, FileStamp* stamp = nullptr);

// Every lesson file of the course of the kinds asked for, in
// ListLessonFiles' order (words first, each kind by number, gaps passed
// over). A lesson that cannot be read is left out of lessons and listed in
// unreadable; nothing is raised.
CourseLessons ReadCourseLessons(const std::string& course, bool words, bool phrases);

} // namespace storage
