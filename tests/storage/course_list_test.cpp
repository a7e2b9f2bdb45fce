// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/AddCourse.h"
#include "storage/CourseFolders.h"
#include "storage/CourseList.h"

#include "storage/StorageError.h"
#include "support/StorageFailure.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace {

using storage::StorageError;
using testsupport::FailureOf;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Names = std::vector<std::string>;

// Every test gets a fresh folder from this fixture and works in it by relative names such as
// "dir.txt". Tests rely on it starting empty: a missing dir.txt is the "no list yet" case.
class CourseList : public ::testing::Test {
protected:
    TempDir dir{TempDir::Chdir::Yes};
};

TEST_F(CourseList, ReadingAcceptsEveryKindOfLineEnd)
{
    struct Case {
        std::string bytes;
        Names names;
    };
    // LF, CR and CRLF each end one line, and a last line without an end still counts. An empty
    // file gives no names, while "\r\n" gives one empty name. Spaces are kept, and bytes that are
    // not UTF-8 pass through unchanged. "A\n\rB" yields an empty middle name because LF followed
    // by CR is read as two ends, not one.
    const std::vector<Case> cases = {
        {"", {}},
        {"A\r\n\r\nB\r\n", {"A", "", "B"}},
        {"A\n\nB\n", {"A", "", "B"}},
        {"A\r\rB\r", {"A", "", "B"}},
        {"A\r\n\r\nB", {"A", "", "B"}}, // last line without an end
        {"A\r\nB\nC\rD", {"A", "B", "C", "D"}},
        {"A\n\rB", {"A", "", "B"}}, // LF then CR: two line ends
        {"\r\n", {""}},
        {" spaces kept \r\n", {" spaces kept "}},
        {"Angli\xe8tina\r\n\xc8"
         "e\x9atina\r\n",
            {"Angli\xe8tina", "\310e\x9atina"}},
    };
    for (const Case& c : cases) {
        // Prints the case's bytes, so a failure names the input that caused it.
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        // Each case overwrites the same file, so no case depends on the one before.
        WriteFile("dir.txt", c.bytes);
        EXPECT_EQ(storage::ReadCourseList("dir.txt"), c.names);
    }
}

TEST_F(CourseList, LoadCreatesAMissingListWithTheDefaultCourse)
{
    // A missing list is created holding only the default course. The next line checks that it is
    // also written to disk, ending in CRLF.
    EXPECT_THAT(storage::LoadCourseList("dir.txt", storage::kDefaultCourse), ElementsAre("Davirudazi dov ezezedu"));
    EXPECT_EQ(ReadFile("dir.txt"), "Davirudazi dov ezezedu\r\n");
}

TEST_F(CourseList, ADanglingLinkIsWrittenThrough)
{
    // A list kept elsewhere, whose file does not exist yet; the link stays.
    ASSERT_EQ(mkdir("elsewhere", 0777), 0);
    // The link's target is relative and does not exist yet. Loading must write the new list
    // through the link rather than replace the link with a plain file.
    ASSERT_EQ(symlink("elsewhere/courses.txt", "dir.txt"), 0);
    EXPECT_THAT(storage::LoadCourseList("dir.txt", "A"), ElementsAre("A"));
    struct stat st;
    ASSERT_EQ(lstat("dir.txt", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile("elsewhere/courses.txt"), "A\r\n");

    // Through a chain of links, relative to the folder of each.
    ASSERT_EQ(symlink("chain/next.txt", "first.txt"), 0);
    // The first link was made before this folder existed, since a symlink needs no target. The
    // second link's target is relative to chain/, so it resolves to elsewhere/last.txt.
    ASSERT_EQ(mkdir("chain", 0777), 0);
    ASSERT_EQ(symlink("../elsewhere/last.txt", "chain/next.txt"), 0);
    // Writing follows both links in turn.
    storage::WriteCourseList("first.txt", {"B"});
    EXPECT_EQ(ReadFile("elsewhere/last.txt"), "B\r\n");
    // The middle link of the chain also stays a link.
    ASSERT_EQ(lstat("chain/next.txt", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));

    // A link to itself: FailureOf yields the StorageError the write raised, and the code must be
    // ELOOP, not a hang or a new file.
    ASSERT_EQ(symlink("loop.txt", "loop.txt"), 0);
    const auto loop = FailureOf([] { storage::WriteCourseList("loop.txt", {"C"}); });
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->code(), ELOOP);
}

TEST_F(CourseList, AByteOrderMarkIsNoPartOfTheFirstNameAndStays)
{
    const std::string mark = "\xEF\xBB\xBF";
    // The UTF-8 byte order mark is stripped from the first name on reading.
    WriteFile("dir.txt", mark + "Angli\xe8tina\r\nB\r\n");
    EXPECT_THAT(storage::LoadCourseList("dir.txt", "X"), ElementsAre("Angli\xe8tina", "B"));
    // Rewriting a list that started with the mark puts the mark back in front.
    storage::WriteCourseList("dir.txt", {"Angli\xe8tina", "B", "C"});
    EXPECT_EQ(ReadFile("dir.txt"), mark + "Angli\xe8tina\r\nB\r\nC\r\n");

    // A file holding nothing but the mark is an empty list.
    WriteFile("dir.txt", mark);
    EXPECT_TRUE(storage::ReadCourseList("dir.txt").empty());
    // Only at the very start, and only whole.
    WriteFile("dir.txt", "A\r\n" + mark + "B\r\n\xEF\xBB\r\n");
    EXPECT_THAT(storage::ReadCourseList("dir.txt"), ElementsAre("A", mark + "B", "\xEF\xBB"));
    // This file does not start with a whole mark, so the rewrite writes none.
    storage::WriteCourseList("dir.txt", {"A"});
    EXPECT_EQ(ReadFile("dir.txt"), "A\r\n");
}

TEST_F(CourseList, LoadLeavesAnExistingListAsItIs)
{
    // An existing empty list is not given the default course. An existing list with LF ends is not
    // rewritten to CRLF.
    WriteFile("dir.txt", "");
    EXPECT_TRUE(storage::LoadCourseList("dir.txt", storage::kDefaultCourse).empty());
    EXPECT_EQ(ReadFile("dir.txt"), "");

    WriteFile("dir.txt", "A\nB\n");
    EXPECT_THAT(storage::LoadCourseList("dir.txt", storage::kDefaultCourse), ElementsAre("A", "B"));
    EXPECT_EQ(ReadFile("dir.txt"), "A\nB\n");
}

TEST_F(CourseList, PeekingReadsAsReadingDoesAndMakesNothing)
{
    // Peeking at a missing list returns nothing and, unlike Load, creates no file.
    EXPECT_TRUE(storage::PeekCourseList("dir.txt").empty());
    EXPECT_FALSE(testsupport::Exists("dir.txt"));
    // Starts as Windows1250. Peek must report Utf8 through the pointer exactly when the file
    // begins with the mark.
    storage::ListEncoding encoding = storage::ListEncoding::Windows1250;
    for (const std::string bytes : {"A\r\n\r\nB",
             "\xEF\xBB\xBF"
             "Angli\xe8tina\rB\n"}) {
        WriteFile("dir.txt", bytes);
        EXPECT_EQ(storage::PeekCourseList("dir.txt", &encoding), storage::ReadCourseList("dir.txt"));
        EXPECT_EQ(encoding == storage::ListEncoding::Utf8, bytes.starts_with("\xEF"));
    }
    // A folder is refused with EISDIR rather than read as an empty list.
    const auto folder = FailureOf([] { storage::PeekCourseList("."); });
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->code(), EISDIR);
}

TEST_F(CourseList, LoadRaisesWhatIsNotAMissingFile)
{
    // Load creates the list only when the file is missing. A folder in its place is raised as
    // EISDIR.
    ASSERT_EQ(mkdir("dir.txt", 0777), 0);
    const auto folder = FailureOf([] { storage::LoadCourseList("dir.txt", storage::kDefaultCourse); });
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->code(), EISDIR);
    rmdir("dir.txt");

    WriteFile("dir.txt", "A\r\n");
    // WithoutRootOverride runs its callback so that the zero mode is enforced even for root, which
    // could otherwise read the file.
    chmod("dir.txt", 0);
    std::optional<StorageError> unreadable;
    testsupport::WithoutRootOverride(
        [&] { unreadable = FailureOf([] { storage::LoadCourseList("dir.txt", storage::kDefaultCourse); }); });
    ASSERT_TRUE(unreadable);
    EXPECT_THAT(unreadable->what(), HasSubstr("Permission denied"));

    // A list that cannot be created is raised too.
    const auto uncreatable = FailureOf([] { storage::LoadCourseList("no folder/dir.txt", "X"); });
    ASSERT_TRUE(uncreatable);
    EXPECT_EQ(uncreatable->code(), ENOENT);
}

TEST_F(CourseList, WriteEndsEveryEntryWithCrLf)
{
    WriteFile("dir.txt", "A\nB\n");
    // Old LF ends are replaced and every entry gets CRLF, an empty name included. Non-ASCII bytes
    // are written as given and read back as the same names.
    storage::WriteCourseList("dir.txt", {"A", "", "B", "Nov\xfd kurz"});
    EXPECT_EQ(ReadFile("dir.txt"), "A\r\n\r\nB\r\nNov\xfd kurz\r\n");
    EXPECT_THAT(storage::ReadCourseList("dir.txt"), ElementsAre("A", "", "B", "Nov\xfd kurz"));
}

TEST_F(CourseList, AReadOnlyListIsNotReplaced)
{
    WriteFile("dir.txt", "A\r\n");
    // The folder is still writable, so this tests that the file's own mode is respected. Replacing
    // the file by renaming over it would succeed here, and the test requires a failure.
    chmod("dir.txt", 0444);
    std::optional<StorageError> failure;
    testsupport::WithoutRootOverride([&] {
        failure = FailureOf([] { storage::WriteCourseList("dir.txt", {"A", "B"}); });
    });
    ASSERT_TRUE(failure);
    EXPECT_THAT(failure->what(), HasSubstr("Permission denied"));
    EXPECT_EQ(ReadFile("dir.txt"), "A\r\n");
}

TEST_F(CourseList, CreateCourseFolderMakesOneNewFolder)
{
    storage::CreateCourseFolder("Nov\xfd");
    const struct {
        const char* name;
        int code;
    } failures[] = {{"Nov\xfd", EEXIST}, {"", ENOENT}, {"missing/child", ENOENT}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        const auto failure = FailureOf([&] { storage::CreateCourseFolder(f.name); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code(), f.code);
        EXPECT_EQ(failure->path(), f.name);
    }
    // The folder made first is still there after the failed attempts.
    struct stat st {};
    ASSERT_EQ(stat("Nov\xfd", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(CourseList, TheCurrentListIsWhatIsOnDiskNow)
{
    // A missing list reads as empty and is not created. An unreadable one is raised with EACCES.
    EXPECT_TRUE(storage::ReadCurrentCourseList("dir.txt").empty()); // none yet
    EXPECT_FALSE(testsupport::Exists("dir.txt"));
    WriteFile("dir.txt", "A\nB");
    EXPECT_THAT(storage::ReadCurrentCourseList("dir.txt"), ElementsAre("A", "B"));

    chmod("dir.txt", 0);
    std::optional<StorageError> unreadable;
    testsupport::WithoutRootOverride(
        [&] { unreadable = FailureOf([] { storage::ReadCurrentCourseList("dir.txt"); }); });
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->code(), EACCES);
}

TEST(CourseListAdding, KeepsTheDiskThenWhatOnlyTheBoxShowsThenTheNewName)
{
    struct Case {
        const char* name;
        Names onDisk, shown, expected;
    };
    // The disk list comes first, then shown names beyond the disk's count of each, then the new
    // name. In "shorter list written", B is already on disk, so only A and C follow B and T. A
    // name shown twice but stored once keeps one extra copy. Comparison is by exact bytes. The new
    // name is appended even when it is already listed.
    const Case cases[] = {
        {"same list", {"A", "B"}, {"A", "B"}, {"A", "B", "N"}},
        {"list deleted", {}, {"A", "B"}, {"A", "B", "N"}},
        {"another copy added", {"A", "T", "B"}, {"A", "B"}, {"A", "T", "B", "N"}},
        {"shorter list written", {"B", "T"}, {"A", "B", "C"}, {"B", "T", "A", "C", "N"}},
        {"a name shown twice", {"G"}, {"G", "X", "G"}, {"G", "X", "G", "N"}},
        {"bytes, not letters", {"kurz", "Kurz "}, {"Kurz", "kurz"}, {"kurz", "Kurz ", "Kurz", "N"}},
        {"empty names", {"", "A"}, {"", "", "A"}, {"", "A", "", "N"}},
        {"the new name is listed already", {"A"}, {"A"}, {"A", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name being added is the last expected entry, so each case states it only once.
        const std::string added = c.expected.back();
        EXPECT_EQ(storage::ListWithAddedCourse(c.onDisk, c.shown, added), c.expected);
    }
}

TEST_F(CourseList, OnlyAnEmptyCourseFolderIsRemoved)
{
    storage::CreateCourseFolder("Empty");
    storage::RemoveEmptyCourseFolder("Empty");
    EXPECT_FALSE(testsupport::Exists("Empty"));

    storage::CreateCourseFolder("Full");
    WriteFile("Full/1.slo", "a;b\r\n");
    const auto full = FailureOf([] { storage::RemoveEmptyCourseFolder("Full"); });
    ASSERT_TRUE(full);
    // rmdir on a non-empty folder may fail with either code. The lesson inside must stay
    // untouched.
    EXPECT_TRUE(full->code() == ENOTEMPTY || full->code() == EEXIST) << full->what();
    EXPECT_EQ(full->path(), "Full");
    EXPECT_EQ(ReadFile("Full/1.slo"), "a;b\r\n");
    const auto empty = FailureOf([] { storage::RemoveEmptyCourseFolder(""); });
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->code(), ENOENT);
}

TEST_F(CourseList, CountsLessonFilesOnly)
{
    const std::string course = "Kurz";
    ASSERT_EQ(mkdir(course.c_str(), 0777), 0);
    // Extensions match in any letter case, with .slo counted as words and .fra as phrases. Hidden
    // names such as ".slo" and ".4.slo" do not count, and neither do extra suffixes like ".bak".
    for (const char* name : {"1.slo", "2.SLO", "3.Slo", "slovicka.slo", "1.fra", "2.FRA", "1.slo.bak", "notes.txt",
             "slo", "x.sl", ".4.slo", ".slo", ".5.fra"})
        WriteFile(course + "/" + name, "a;b\r\n");
    WriteFile(course + "/7.slo", "");
    chmod((course + "/7.slo").c_str(), 0444); // read-only: counted
    mkdir((course + "/8.slo").c_str(), 0777); // folders: not counted
    mkdir((course + "/3.fra").c_str(), 0777);
    symlink("1.slo", (course + "/9.slo").c_str());    // a link to a file: counted
    symlink("8.slo", (course + "/10.slo").c_str());   // a link to a folder: not
    symlink("nowhere", (course + "/11.slo").c_str()); // a dangling link: not

    // words: 1, 2, 3, slovicka, 7, 9; phrases: 1, 2
    const storage::LessonCounts counts = storage::CountLessons(course);
    EXPECT_EQ(counts.words, 6);
    EXPECT_EQ(counts.phrases, 2);

    // An absolute path to the same folder gives the same counts.
    const storage::LessonCounts absolute = storage::CountLessons(dir / course);
    EXPECT_EQ(absolute.words, 6);
    EXPECT_EQ(absolute.phrases, 2);
}

TEST_F(CourseList, NoFolderNoLessons)
{
    WriteFile("a file.slo", "");
    // A missing folder, an empty name or a file in the folder's place all give zero counts instead
    // of an error.
    for (const std::string course : {"missing", "", "a file.slo"}) {
        const storage::LessonCounts counts = storage::CountLessons(course);
        EXPECT_EQ(counts.words, 0) << course;
        EXPECT_EQ(counts.phrases, 0) << course;
    }
}

TEST(CourseName, AFolderOfTheDataFolderThatIsNotHidden)
{
    using Kind = storage::CourseNameFault::Kind;
    const struct {
        const char* name;
        Kind kind;
        char32_t character;
    } cases[] = {
        {"Kurz", Kind::None, 0},
        {"Za\xC4\x8D\xC3\xADn\xC3\xA1me", Kind::None, 0}, // "Začínáme": no byte of it is a control
        {"", Kind::None, 0}, {"Kurz.", Kind::None, 0}, {"../venku", Kind::Slash, U'/'},
        {"Kurz/vnoreny", Kind::Slash, U'/'}, {".", Kind::DotName, 0}, {"..", Kind::DotName, 0},
        {".skryty", Kind::Hidden, 0}, {"...", Kind::Hidden, 0}, {"a\tb", Kind::ControlCharacter, U'\t'},
        {"a\x7f", Kind::ControlCharacter, 0x7F}, {"a\xC2\x85", Kind::ControlCharacter, 0x85}, // U+0085 in UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const storage::CourseNameFault fault = storage::FindCourseNameFault(c.name);
        EXPECT_EQ(fault.kind, c.kind);
        // A fault converts to true only when its kind is not None.
        EXPECT_EQ(static_cast<bool>(fault), c.kind != Kind::None);
        EXPECT_EQ(fault.character, c.character);
    }
}

// "Nový": each outcome, what it made and what dir.txt holds afterwards.
TEST_F(CourseList, AddingACourseMakesItsFolderAndItsLineOrNeither)
{
    using Outcome = storage::AddedCourse::Outcome;
    using storage::ListEncoding;
    const std::string mark = "\xEF\xBB\xBF";
    // The last field holds the name in Windows-1250 bytes. The first is the folder made on disk.
    const storage::NewCourse skola{"\xC5\xA0kola", "\xC5\xA0kola", "\x8Akola"}; // "Škola"
    const storage::NewCourse ostrov{"\xC3\x98ja", "\xC3\x98ja", std::nullopt};  // "Øja": no Windows-1250 bytes
    struct Case {
        const char* name;
        std::string before; // dir.txt
        storage::NewCourse course;
        Names shown;
        ListEncoding shownEncoding;
        Outcome outcome;
        std::string after; // dir.txt
    };
    // The line is written in the encoding of the list on disk, not the shown one: a marked file
    // gets UTF-8 even though the box showed Windows-1250. In that case the shown "Star\xFD" is not
    // merged in, whereas in the first case the shown B is. A name with no Windows-1250 form, a bad
    // name or an existing folder leaves the list unchanged and makes no folder.
    const Case cases[] = {
        {"Windows-1250 list", "A\r\n", skola, {"A", "B"}, ListEncoding::Windows1250, Outcome::Added,
            "A\r\nB\r\n\x8Akola\r\n"},
        {"UTF-8 list: UTF-8 again, mark and all", mark + "Za\xC4\x8D\xC3\xADn\xC3\xA1me\n", skola,
            {"Za\xC4\x8D\xC3\xADn\xC3\xA1me"}, ListEncoding::Utf8, Outcome::Added,
            mark + "Za\xC4\x8D\xC3\xADn\xC3\xA1me\r\n\xC5\xA0kola\r\n"},
        {"no list yet", "", skola, {}, ListEncoding::Windows1250, Outcome::Added, "\x8Akola\r\n"},
        {"a name Windows-1250 cannot hold", "A\r\n", ostrov, {"A"}, ListEncoding::Windows1250, Outcome::NotInEncoding,
            "A\r\n"},
        {"the same name in a UTF-8 list", mark + "A\r\n", ostrov, {"A"}, ListEncoding::Utf8, Outcome::Added,
            mark + "A\r\n\xC3\x98ja\r\n"},
        {"the list changed encoding since it was shown", mark + "A\r\n", skola, {"Star\xFD"}, ListEncoding::Windows1250,
            Outcome::Added, mark + "A\r\n\xC5\xA0kola\r\n"},
        {"a name that leaves the data folder", "A\r\n", {"../venku", "../venku", "../venku"}, {"A"},
            ListEncoding::Windows1250, Outcome::BadName, "A\r\n"},
        {"a folder there already", "A\r\n", {"A", "A", "A"}, {"A"}, ListEncoding::Windows1250, Outcome::NotCreated,
            "A\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir here{TempDir::Chdir::Yes};
        // An empty "before" means there is no file at all, not an empty file.
        if (!c.before.empty())
            WriteFile("dir.txt", c.before);
        // Folder A exists in every case, so "a folder there already" collides with it.
        ASSERT_EQ(mkdir("A", 0777), 0);
        const storage::AddedCourse added = storage::AddCourse("dir.txt", c.course, c.shown, c.shownEncoding);
        EXPECT_EQ(added.outcome, c.outcome);
        EXPECT_EQ(c.after.empty() ? std::string() : ReadFile("dir.txt"), c.after);
        const bool made = c.outcome == Outcome::Added;
        // The course's folder exists only when it was added, or when it is the pre-made A.
        EXPECT_EQ(testsupport::Exists(c.course.folder), made || c.course.folder == "A");
        if (made) {
            // The names returned are what the list on disk now holds.
            EXPECT_EQ(added.names, storage::ReadCourseList("dir.txt"));
        }
        // Nothing else may appear in the folder: no temporary files and no half-made course.
        EXPECT_EQ(testsupport::Entries("."),
            made ? (Names{"A", "dir.txt", c.course.folder}) : (c.before.empty() ? Names{"A"} : Names{"A", "dir.txt"}));
    }
    // ".." is refused as DotName, and the reason comes back in the result's fault.
    EXPECT_EQ(storage::AddCourse("dir.txt", {"..", "..", ".."}, {}, storage::ListEncoding::Windows1250).fault.kind,
        storage::CourseNameFault::Kind::DotName);
}

TEST_F(CourseList, AddingACourseTakesTheFolderBackWhenTheListCannotBeWritten)
{
    WriteFile("dir.txt", "A\r\n");
    chmod("dir.txt", 0444);
    std::optional<StorageError> failure;
    // The folder is made first. When writing the list fails with EACCES, the folder is removed
    // again and the list keeps its bytes.
    testsupport::WithoutRootOverride([&] {
        failure = FailureOf([] {
            storage::AddCourse("dir.txt", {"Novy", "Novy", "Novy"}, {"A"}, storage::ListEncoding::Windows1250);
        });
    });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), EACCES);
    EXPECT_FALSE(testsupport::Exists("Novy"));
    EXPECT_EQ(ReadFile("dir.txt"), "A\r\n");

    // An unreadable list: raised before anything is made.
    chmod("dir.txt", 0);
    // An unreadable list is raised before any folder is created.
    testsupport::WithoutRootOverride([&] {
        failure = FailureOf([] {
            storage::AddCourse("dir.txt", {"Novy", "Novy", "Novy"}, {"A"}, storage::ListEncoding::Windows1250);
        });
    });
    ASSERT_TRUE(failure);
    EXPECT_FALSE(testsupport::Exists("Novy"));
}

TEST(LessonLimit, TheCountOfTheKindChosenOrTheSmallerOfBoth)
{
    // The counts are 7 words and 3 phrases. Choosing one kind gives its count, and choosing both
    // gives the smaller: 3 here, and 2 for {2, 5}.
    const storage::LessonCounts counts{7, 3};
    EXPECT_EQ(storage::LessonLimit(counts, true, false), 7);
    EXPECT_EQ(storage::LessonLimit(counts, false, true), 3);
    EXPECT_EQ(storage::LessonLimit(counts, true, true), 3);
    EXPECT_EQ(storage::LessonLimit({2, 5}, true, true), 2);
}

} // namespace
