// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The course list file "dir.txt".
// Names are bytes as they stand: Windows-1250, or UTF-8 in a file that starts
// with a UTF-8 byte-order mark (Notepad's "UTF-8 with BOM").
#include <string>
#include <vector>

namespace storage {

inline constexpr const char* kCourseListFile = "dir.txt";
inline constexpr const char* kDefaultCourse = "Davirudazi dov ezezedu";

// The encoding of the names in a list: a file that starts with a UTF-8
// byte-order mark is UTF-8, any other Windows-1250.
enum class ListEncoding { Windows1250, Utf8 };

// Reads the list: CR LF, lone LF and lone CR end a line; a last line without
// an end is read; a line end at the very end adds no entry; a UTF-8
// byte-order mark at the start is no part of the first name. A killed save's
// journal is dealt with first (fileio::OpenRegularFile). encoding, when
// given, receives the encoding of the names read.
std::vector<std::string> ReadCourseList(const std::string& path, ListEncoding* encoding = nullptr);

// Reads the list as ReadCourseList does, writing nothing: a missing file is
// an empty list, and a killed save of it is seen as completed but left as it
// is (fileio::OpenRegularFileUntouched). Raises StorageError when the file
// exists but cannot be read.
std::vector<std::string> PeekCourseList(const std::string& path, ListEncoding* encoding = nullptr);

// Reads the list; when the file does not exist, first creates it holding
// firstLine followed by CR LF (through a symbolic link that points nowhere,
// creating the file it names), a Windows-1250 list.
std::vector<std::string> LoadCourseList(const std::string& path, const std::string& firstLine,
    ListEncoding* encoding = nullptr);

// The list as it is on disk at this moment, for adding to it: another copy
// of the program may have added a course since it was loaded. A missing file
// is an empty list (Windows-1250, as a new one is written); a file that
// cannot be read raises StorageError.
std::vector<std::string> ReadCurrentCourseList(const std::string& path, ListEncoding* encoding = nullptr);

// The list to write when a course is added, such that the list never
// shrinks: the names on disk as they stand, then every name of `shown` (the
// list the user sees) that the disk lacks, in the order of `shown`, then
// `added`. A name shown n times is kept at least n times. Names are compared
// byte for byte.
std::vector<std::string> ListWithAddedCourse(const std::vector<std::string>& onDisk,
    const std::vector<std::string>& shown, const std::string& added);

// Writes the file anew: every name followed by CR LF, after the byte-order
// mark that the file on disk starts with, if it does (see
// fileio::WriteWholeFile for what a write keeps and guarantees).
void WriteCourseList(const std::string& path, const std::vector<std::string>& names);
// The same in the encoding given: a UTF-8 list starts with the byte-order
// mark, a Windows-1250 one has none, whatever the file on disk starts with.
void WriteCourseList(const std::string& path, const std::vector<std::string>& names, ListEncoding encoding);

} // namespace storage
