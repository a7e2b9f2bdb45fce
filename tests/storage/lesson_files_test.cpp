// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/CourseFolders.h"
#include "storage/FileIo.h"
#include "storage/LessonFiles.h"

#include "storage/Recovery.h"
#include "storage/StorageError.h"
#include "support/StorageFailure.h"
#include "support/TempDir.h"
#include "support/LessonItems.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using storage::Item;
using storage::LessonKind;
using storage::StorageError;
using testsupport::Entries;
using testsupport::FailureOf;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

mode_t Mode(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Lessons live in a course folder below the current folder, as in the program.
class LessonFiles : public ::testing::Test {
protected:
    TempDir dir{TempDir::Chdir::Yes};
    const std::string course = "Kurz \xe8"
                               "e\x9atiny"; // "Kurz češtiny"
    std::string lesson = course + "/1.slo";
    const std::string oldBytes = "old;star\xfd\r\nkeep;dr\x9e"
                                 "et\r\n";

    void SetUp() override { ASSERT_EQ(mkdir(course.c_str(), 0777), 0); }
};

TEST_F(LessonFiles, RoundTripKeepsBytesAndSpaces)
{
    const std::vector<Item> rows = {
        {"yellow", "\x9elut\xfd"},                                                  // žlutý
        {" leading and trailing ", "  mezery  "}, {"\xe8\xf8\xfd", "\xc8\xd8\xdd"}, // čřý ČŘÝ
    };
    EXPECT_EQ(storage::WriteLessonItems(lesson, rows), 3);
    EXPECT_EQ(ReadFile(lesson),
        "yellow;\x9e"
        "lut\xfd\r\n leading and trailing ;  mezery  \r\n\xe8\xf8\xfd;\xc8\xd8\xdd\r\n");
    EXPECT_EQ(testsupport::ReadLessonItems(lesson), rows);
}

TEST_F(LessonFiles, WritesOnlyCompleteRowsWithoutGaps)
{
    const std::vector<Item> rows = {{"a", "b"}, {"", "only czech"}, {"only english", ""}, {"", ""}, {"c", "d"}};
    EXPECT_EQ(storage::WriteLessonItems(lesson, rows), 2);
    EXPECT_EQ(ReadFile(lesson), "a;b\r\nc;d\r\n");
}

TEST_F(LessonFiles, ZeroRowsGiveAZeroByteLessonWithNoItems)
{
    WriteFile(lesson, oldBytes);
    EXPECT_EQ(storage::WriteLessonItems(lesson, {{"", "x"}}), 0);
    EXPECT_EQ(ReadFile(lesson), "");
    EXPECT_TRUE(testsupport::ReadLessonItems(lesson).empty());
}

TEST_F(LessonFiles, SemicolonInsideATextIsWrittenAsItIs)
{
    EXPECT_EQ(storage::WriteLessonItems(lesson, {{"a;b", "c;d"}}), 1);
    EXPECT_EQ(ReadFile(lesson), "a;b;c;d\r\n");
    EXPECT_THAT(testsupport::ReadLessonItems(lesson), ElementsAre(Item{"a", "b"}));
}

TEST_F(LessonFiles, ReadingFollowsTheLineRules)
{
    struct Case {
        std::string bytes;
        std::vector<Item> items;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a;b\r\nc;d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a;b\nc;d\n", {{"a", "b"}, {"c", "d"}}},
        {"a;b\r\nc;d", {{"a", "b"}, {"c", "d"}}},                   // last line without an end
        {"a;b\r\n\r\nc;d\r\n", {{"a", "b"}, {"", ""}, {"c", "d"}}}, // empty line, empty item
        {"\n", {{"", ""}}},
        {"a\r;b\r\n", {{"a", "b"}}}, // a CR elsewhere is dropped
        {"a;b\r\r\n", {{"a", "b"}}},
        {"a;b\rc;d\n", {{"a", "bc"}}}, // ... and ends no line
        {"a;b\r", {{"a", "b"}}},
        {" a ; b \r\n", {{" a ", " b "}}},
        {"english only\r\n", {{"english only", ""}}},
        {"en;cz;rest;more\r\n", {{"en", "cz"}}},
        {";cz\r\n", {{"", "cz"}}},
        {"a;b\r\n\x1a"
         "c;d\r\n",
            {{"a", "b"}}}, // Ctrl+Z ends the lesson
        {"\032a;b\r\n", {}},
        {"a;b\x1a;c\r\nd;e\r\n", {{"a", "b\x1a"}, {"d", "e"}}}, // ... only at the start of a line
        {"\xe8;\xf8\r\n", {{"\xe8", "\xf8"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        WriteFile(lesson, c.bytes);
        EXPECT_EQ(testsupport::ReadLessonItems(lesson), c.items);
        // Appended to a table that holds items already, the same follow them.
        storage::ItemTable table;
        table.Append("first", "prvn\xed");
        storage::ReadLessonItems(lesson, table);
        std::vector<Item> expected{{"first", "prvn\xed"}};
        expected.insert(expected.end(), c.items.begin(), c.items.end());
        EXPECT_EQ(table, expected);
    }
}

// The end mark is found wherever the reads happen to split the file, and
// what follows it is neither read nor given room: a sparse gigabyte after it
// costs nothing.
TEST_F(LessonFiles, ReadingStopsAtTheEndMark)
{
    for (const std::size_t at : {std::size_t{1} << 16, (std::size_t{1} << 16) + 1, std::size_t{3} << 20}) {
        SCOPED_TRACE(at);
        std::string bytes(at - 1, 'a');
        bytes += "\n\x1a"
                 "after;mark\r\n";
        WriteFile(lesson, bytes);
        ASSERT_EQ(truncate(lesson.c_str(), off_t{1} << 30), 0);
        storage::ItemTable table;
        storage::ReadLessonItems(lesson, table);
        ASSERT_EQ(table.size(), 1u);
        EXPECT_EQ(table.English(0).size(), at - 1);
        EXPECT_LT(table.TextBytes(), at + (std::size_t{2} << 20));
    }
}

// What a save of the items would not give back, line by line.
TEST_F(LessonFiles, ReadingReportsTheLinesItCouldNotKeep)
{
    using Lines = std::vector<std::size_t>;
    struct Case {
        std::string bytes;
        Lines blank, extraFields, loneCRs;
        std::size_t endMark;
    };
    const Case cases[] = {
        {"a;b\r\nc;d", {}, {}, {}, 0},
        {"half\r\n;half\r\n", {}, {}, {}, 0}, // one text kept: the grid shows it
        {"a;b\r\n\r\n;\r\nc;d\n\n", {2, 3, 5}, {}, {}, 0},
        {"a;b;c\r\nd;e;\r\n;;\r\n", {3}, {1, 2, 3}, {}, 0},
        {"lone\rCR;x\r\na;b\r\r\nc;d\r", {}, {}, {1, 2}, 0}, // a last CR ends the line
        {"a;b\r\nc;d\r\n\x1a", {}, {}, {}, 0},               // a mark that only ends the file
        {"a;b\r\n\x1a\r\n\x1a\x1a\n", {}, {}, {}, 0},
        {"a;b\r\n\x1a"
         "after;mark\r\n",
            {}, {}, {}, 2},
        {"\x1a\r\nx", {}, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        WriteFile(lesson, c.bytes);
        storage::ItemTable table;
        storage::SkippedLines skipped;
        skipped.endMark = 99; // emptied by the reading
        storage::ReadLessonItems(lesson, table, nullptr, &skipped);
        EXPECT_EQ(skipped.blank.first, c.blank);
        EXPECT_EQ(skipped.extraFields.first, c.extraFields);
        EXPECT_EQ(skipped.loneCRs.first, c.loneCRs);
        EXPECT_EQ(skipped.endMark, c.endMark);
        EXPECT_EQ(skipped.empty(), c.blank.empty() && c.extraFields.empty() && c.loneCRs.empty() && !c.endMark);
    }

    // Many lines: the first five are named, all are counted.
    std::string blanks;
    for (int i = 0; i < 1000; ++i)
        blanks += "\r\n";
    WriteFile(lesson, blanks);
    storage::ItemTable table;
    storage::SkippedLines skipped;
    storage::ReadLessonItems(lesson, table, nullptr, &skipped);
    EXPECT_EQ(skipped.blank.first, (Lines{1, 2, 3, 4, 5}));
    EXPECT_EQ(skipped.blank.count, 1000u);

    // A mark at the very end of a read, with text after it in the next one.
    std::string bytes((std::size_t{1} << 16) - 3, 'a');
    bytes += ";\n\x1a"
             "\r\n\r\nmore";
    WriteFile(lesson, bytes);
    storage::ReadLessonItems(lesson, table, nullptr, &skipped);
    EXPECT_EQ(skipped.endMark, 2u);
}

TEST_F(LessonFiles, NextFreeLessonNumberPassesOverLessonsThatExist)
{
    struct Case {
        std::vector<std::string> files;
        LessonKind kind;
        std::int32_t count, next;
    };
    const Case cases[] = {
        {{}, LessonKind::Words, 0, 1}, {{"1.slo", "2.slo"}, LessonKind::Words, 2, 3},
        {{"1.slo", "3.slo"}, LessonKind::Words, 2, 4}, {{"1.slo", "3.SLO", "4.Slo", "6.slo"}, LessonKind::Words, 4, 5},
        {{"1.fra", "3.slo"}, LessonKind::Phrases, 1, 2}, // the kinds are numbered apart
        {{"2.fra", "3.fra"}, LessonKind::Phrases, 1, 4},
        {{"03.slo"}, LessonKind::Words, 2, 3}, // another name of lesson 3: not the file "3.slo"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.files));
        for (const std::string& name : c.files)
            WriteFile(course + "/" + name, "a;b\r\n");
        EXPECT_EQ(storage::NextFreeLessonNumber(course, c.kind, c.count), c.next);
        for (const std::string& name : c.files)
            ASSERT_EQ(unlink((course + "/" + name).c_str()), 0);
    }
    // The course folder found in another letter case; a folder of that name
    // stands in the way like a file; a course that does not exist.
    WriteFile(course + "/2.slo", "");
    ASSERT_EQ(mkdir((course + "/3.slo").c_str(), 0777), 0);
    EXPECT_EQ(storage::NextFreeLessonNumber("kurz \xe8"
                                            "e\x9atiny",
                  LessonKind::Words, 1),
        4);
    EXPECT_EQ(storage::NextFreeLessonNumber("missing", LessonKind::Words, 7), 8);
    EXPECT_EQ(storage::NextFreeLessonNumber("", LessonKind::Words, 0), 1);
}

TEST_F(LessonFiles, AFailedReadLeavesTheTableAsItWas)
{
    storage::ItemTable table;
    table.Append("a", "b");
    EXPECT_THROW(storage::ReadLessonItems(course + "/9.slo", table), StorageError);
    EXPECT_EQ(table, (std::vector<Item>{{"a", "b"}}));
}

TEST_F(LessonFiles, ReadsLinesOfAnyLength)
{
    const std::string english(3'000'000, 'e');
    const std::string czech(1'000'000, '\xe8');
    WriteFile(lesson, "x;y\r\n" + english + ";" + czech + "\r\nz;w");
    EXPECT_THAT(testsupport::ReadLessonItems(lesson),
        ElementsAre(Item{"x", "y"}, Item{english, czech}, Item{"z", "w"}));
}

// The lines are made as they are written and pass on in chunks of a MiB;
// texts of every length, around the chunks' edges too, against the lines laid
// out in one piece. Replaced and, through a second link, in place.
TEST_F(LessonFiles, WritesLessonsOfAnyShapeByteForByte)
{
    constexpr unsigned kSeed = 20240617;
    SCOPED_TRACE("seed " + std::to_string(kSeed));
    std::mt19937 random(kSeed);
    const auto length = [&random]() -> std::size_t {
        switch (random() % 4) {
        case 0:
            return 0;
        case 1:
            return random() % 40;
        case 2:
            return (std::size_t{1} << 20) - 8 + random() % 16; // a MiB, give or take
        default:
            return random() % (3 << 20);
        }
    };
    for (int trial = 0; trial < 8; ++trial) {
        std::vector<Item> rows(random() % 6);
        std::string expected;
        for (Item& row : rows) {
            row.english.assign(length(), static_cast<char>('a' + random() % 26));
            row.czech.assign(length(), static_cast<char>('\xe1' + random() % 8));
            if (!row.english.empty() && !row.czech.empty())
                expected += row.english + ";" + row.czech + "\r\n";
        }
        const bool inPlace = trial % 2 == 1;
        SCOPED_TRACE("trial " + std::to_string(trial) + (inPlace ? ", in place" : ", replaced"));
        std::filesystem::remove(course + "/linked.slo");
        if (inPlace) {
            WriteFile(lesson, oldBytes);
            ASSERT_EQ(link(lesson.c_str(), (course + "/linked.slo").c_str()), 0);
        }
        if (trial % 4 < 2)
            storage::WriteLessonItems(lesson, rows);
        else
            storage::WriteLessonItems(lesson, storage::ItemTable::From(rows));
        ASSERT_TRUE(ReadFile(lesson) == expected);
        EXPECT_EQ(std::filesystem::hard_link_count(lesson), inPlace ? 2U : 1U);
    }
}

// What another writer puts at the lesson's name while a creation has its
// bytes ready but not yet named.
std::string racingPath;
void TakeTheName(storage::fileio::SaveStep step)
{
    if (step == storage::fileio::SaveStep::TemporaryWritten && !racingPath.empty())
        WriteFile(std::exchange(racingPath, std::string()), "theirs;jejich\r\n");
}

TEST_F(LessonFiles, CreatingALessonNeverReplacesAFile)
{
    const std::vector<Item> rows = {{"dog", "pes"}, {"half", ""}};
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
        storage::fileio::UseUnnamedTemporaryFiles(unnamed);
        std::filesystem::remove_all(course);
        ASSERT_EQ(mkdir(course.c_str(), 0777), 0);

        storage::FileStamp stamp;
        EXPECT_EQ(storage::CreateLessonItems(lesson, rows, &stamp), 1);
        EXPECT_EQ(ReadFile(lesson), "dog;pes\r\n");
        EXPECT_EQ(stamp, *storage::StampOf(lesson));
        // Taken before, or between the look and the naming: nothing written,
        // nothing left behind.
        EXPECT_EQ(storage::CreateLessonItems(lesson, {{"new", "nov\xe9"}}), std::nullopt);
        EXPECT_EQ(ReadFile(lesson), "dog;pes\r\n");
        const std::string second = course + "/2.slo";
        racingPath = second;
        storage::fileio::SetSaveStepHook(&TakeTheName);
        EXPECT_EQ(storage::CreateLessonItems(second, rows), std::nullopt);
        storage::fileio::SetSaveStepHook(nullptr);
        EXPECT_EQ(ReadFile(second), "theirs;jejich\r\n");
        // A link that points nowhere is a name taken too.
        ASSERT_EQ(symlink("nowhere.slo", (course + "/3.slo").c_str()), 0);
        EXPECT_EQ(storage::CreateLessonItems(course + "/3.slo", rows), std::nullopt);
        // No complete row: no file.
        EXPECT_EQ(storage::CreateLessonItems(course + "/4.slo", {{"half", ""}}), 0);
        EXPECT_THAT(Entries(course), ElementsAre("1.slo", "2.slo", "3.slo"));
    }
    storage::fileio::UseUnnamedTemporaryFiles(true);
}

TEST_F(LessonFiles, LessonFileNameJoinsItsPartsUnchanged)
{
    EXPECT_EQ(storage::LessonFileName("kurz", "3", LessonKind::Words), "kurz/3.slo");
    EXPECT_EQ(storage::LessonFileName("kurz", "03", LessonKind::Phrases), "kurz/03.fra");
    EXPECT_EQ(storage::LessonFileName("/abs/k urz ", " 12", LessonKind::Words), "/abs/k urz / 12.slo");
}

TEST_F(LessonFiles, LessonExistsForAnyEntryOfThatName)
{
    WriteFile(course + "/1.slo", "");
    WriteFile(course + "/.2.slo", "");
    WriteFile(course + "/3.slo", "");
    chmod((course + "/3.slo").c_str(), 0444);
    mkdir((course + "/4.slo").c_str(), 0777);
    symlink("nowhere", (course + "/5.slo").c_str());
    for (const char* name : {"/1.slo", "/.2.slo", "/3.slo", "/4.slo", "/5.slo"})
        EXPECT_TRUE(storage::LessonExists(course + name)) << name;
    EXPECT_FALSE(storage::LessonExists(course + "/1.fra"));
    EXPECT_FALSE(storage::LessonExists("missing/1.slo"));
}

TEST_F(LessonFiles, NextFreeLessonNumberSkipsTakenNumbersInAnyLetterCase)
{
    std::filesystem::create_directory("Kurz");
    for (const char* name : {"1.slo", "2.slo", "4.SLO", "5.slo", "4.fra", "7.fra"})
        WriteFile(std::string("Kurz/") + name, "a;b\r\n");
    const struct {
        std::int32_t count;
        LessonKind kind;
        std::int32_t number;
    } cases[] = {
        {2, LessonKind::Words, 3},   // the number after the counted ones is free
        {3, LessonKind::Words, 6},   // 4.SLO and 5.slo are taken
        {0, LessonKind::Words, 3},   // 1 and 2 are taken
        {3, LessonKind::Phrases, 5}, // 4.fra is taken
        {5, LessonKind::Phrases, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.kind == LessonKind::Words ? " words" : " phrases"));
        EXPECT_EQ(storage::NextFreeLessonNumber("Kurz", c.kind, c.count), c.number);
        EXPECT_EQ(storage::NextFreeLessonNumber("KURZ", c.kind, c.count), c.number); // the course in any case too
    }
    EXPECT_EQ(storage::NextFreeLessonNumber("chybi", LessonKind::Words, 4), 5); // no folder: nothing taken
}

TEST_F(LessonFiles, EnsureCourseFolderCreatesOneLevelOnly)
{
    storage::EnsureCourseFolder("nový");
    EXPECT_TRUE(Entries("nový").empty());
    struct stat st {};
    ASSERT_EQ(stat("nový", &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));

    storage::EnsureCourseFolder("a/b"); // parent missing: nothing, silently
    EXPECT_FALSE(testsupport::Exists("a"));

    WriteFile("plain", "x"); // a file of that name counts as found
    storage::EnsureCourseFolder("plain");
    EXPECT_EQ(ReadFile("plain"), "x");

    storage::EnsureCourseFolder(".hidden"); // not seen, so it is created
    EXPECT_EQ(stat(".hidden", &st), 0);

    WriteFile(lesson, oldBytes); // an existing course keeps its lessons
    storage::EnsureCourseFolder(course);
    EXPECT_EQ(ReadFile(lesson), oldBytes);

    const auto before = Entries(".");
    storage::EnsureCourseFolder("");
    EXPECT_EQ(Entries("."), before);
}

TEST_F(LessonFiles, WordAndPhraseLessonsAreIndependent)
{
    const std::string words = storage::LessonFileName(course, "2", LessonKind::Words);
    const std::string phrases = storage::LessonFileName(course, "2", LessonKind::Phrases);
    storage::WriteLessonItems(words, {{"dog", "pes"}});
    EXPECT_FALSE(storage::LessonExists(phrases));
    storage::WriteLessonItems(phrases, {{"good morning", "dobré ráno"}});
    EXPECT_THAT(testsupport::ReadLessonItems(words), ElementsAre(Item{"dog", "pes"}));
    EXPECT_THAT(testsupport::ReadLessonItems(phrases), ElementsAre(Item{"good morning", "dobré ráno"}));
}

TEST_F(LessonFiles, DeleteLessonRemovesTheFile)
{
    WriteFile(lesson, oldBytes);
    storage::DeleteLesson(lesson);
    EXPECT_FALSE(storage::LessonExists(lesson));
    const auto failure = FailureOf([&] { storage::DeleteLesson(lesson); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), ENOENT);
}

TEST_F(LessonFiles, ReplacingKeepsPermissionsAndNewFilesFollowTheUmask)
{
    WriteFile(lesson, oldBytes);
    chmod(lesson.c_str(), 0640);
    storage::WriteLessonItems(lesson, {{"a", "b"}});
    EXPECT_EQ(Mode(lesson), 0640u);

    const mode_t previous = umask(027);
    storage::WriteLessonItems(course + "/2.slo", {{"a", "b"}});
    umask(previous);
    EXPECT_EQ(Mode(course + "/2.slo"), 0640u);
    EXPECT_THAT(Entries(course), ElementsAre("1.slo", "2.slo"));
}

TEST_F(LessonFiles, ALinkIsWrittenThrough)
{
    WriteFile("elsewhere.slo", oldBytes);
    ASSERT_EQ(symlink("../elsewhere.slo", lesson.c_str()), 0);
    storage::WriteLessonItems(lesson, {{"a", "b"}});
    struct stat st {};
    ASSERT_EQ(lstat(lesson.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile("elsewhere.slo"), "a;b\r\n");
}

// --- failures: raised with the system's description, old lesson untouched,
// no temporary file left behind.

TEST_F(LessonFiles, AFolderWhereTheLessonShouldBeFails)
{
    ASSERT_EQ(mkdir(lesson.c_str(), 0777), 0);
    const auto writing = FailureOf([&] { storage::WriteLessonItems(lesson, {{"a", "b"}}); });
    ASSERT_TRUE(writing);
    EXPECT_EQ(writing->code(), EISDIR);
    EXPECT_THAT(writing->what(), HasSubstr("Is a directory"));
    EXPECT_THAT(writing->what(), HasSubstr(lesson));
    EXPECT_THAT(Entries(course), ElementsAre("1.slo"));
    EXPECT_TRUE(Entries(lesson).empty());

    const auto read = FailureOf([&] { testsupport::ReadLessonItems(lesson); });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->code(), EISDIR);
}

TEST_F(LessonFiles, AReadOnlyLessonIsNotReplaced)
{
    WriteFile(lesson, oldBytes);
    chmod(lesson.c_str(), 0444);
    std::optional<StorageError> failure;
    testsupport::WithoutRootOverride([&] {
        failure = FailureOf([&] { storage::WriteLessonItems(lesson, {{"a", "b"}}); });
    });
    ASSERT_TRUE(failure);
    EXPECT_THAT(failure->what(), HasSubstr("Permission denied"));
    EXPECT_EQ(ReadFile(lesson), oldBytes);
    EXPECT_EQ(Mode(lesson), 0444u);
    EXPECT_THAT(Entries(course), ElementsAre("1.slo"));
}

TEST_F(LessonFiles, ANewLessonInAReadOnlyFolderFails)
{
    chmod(course.c_str(), 0555);
    std::optional<StorageError> failure;
    testsupport::WithoutRootOverride([&] {
        failure = FailureOf([&] { storage::WriteLessonItems(lesson, {{"a", "b"}}); });
    });
    chmod(course.c_str(), 0755);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), EACCES);
    EXPECT_THAT(failure->what(), HasSubstr("Permission denied"));
    EXPECT_TRUE(Entries(course).empty());
}

TEST_F(LessonFiles, AMissingCourseFolderFails)
{
    const auto failure = FailureOf([&] { storage::WriteLessonItems("no such course/1.slo", {{"a", "b"}}); });
    ASSERT_TRUE(failure);
    EXPECT_THAT(failure->what(), HasSubstr("No such file or directory"));
    const auto read = FailureOf([&] { testsupport::ReadLessonItems(course + "/9.slo"); });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->code(), ENOENT);
}

TEST_F(LessonFiles, AWriteThatFailsPartWayKeepsTheOldLessonByteForByte)
{
    WriteFile(lesson, oldBytes);
    std::vector<Item> rows(20'000,
        Item{"a longer English phrase",
            "del\xb9\xed \xe8"
            "esk\xe1 fr\xe1ze"});

    // Files may grow to 64 KiB only; the new lesson needs about 1 MiB. With
    // SIGXFSZ ignored the write comes back short, then with EFBIG.
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = previous;
    lowered.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
    const auto failure = FailureOf([&] { storage::WriteLessonItems(lesson, rows); });
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), EFBIG);
    EXPECT_THAT(failure->what(), HasSubstr("File too large"));
    EXPECT_EQ(ReadFile(lesson), oldBytes);
    EXPECT_THAT(Entries(course), ElementsAre("1.slo"));

    // With the limit back the same save goes through.
    EXPECT_EQ(storage::WriteLessonItems(lesson, rows), 20'000);
    EXPECT_EQ(testsupport::ReadLessonItems(lesson), rows);
}

} // namespace

// A drill's many lessons read together (two threads where no journal is
// about) give exactly what reading them one by one gives: the same items in
// the same order, and the same table size after each lesson. Random courses:
// missing lessons, empty ones, names in capitals, stray CRs, ";" and end marks.
TEST_F(LessonFiles, ManyLessonsReadTogetherGiveWhatReadingThemOneByOneGives)
{
    std::mt19937 random(7);
    const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    const std::string alphabet = "ab\xe8\x9e ;;\r\x1a";
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove_all(course);
        ASSERT_EQ(mkdir(course.c_str(), 0777), 0);
        const int count = std::uniform_int_distribution<int>(1, 80)(random);
        std::vector<std::string> names;
        for (int n = 1; n <= count; ++n) {
            for (const char* kind : {".slo", ".fra"}) {
                const std::string name = std::to_string(n) + kind;
                names.push_back(name);
                if (chance(30))
                    continue; // no such lesson
                std::string bytes;
                for (int line = std::uniform_int_distribution<int>(0, 40)(random); line > 0; --line) {
                    for (int c = std::uniform_int_distribution<int>(0, 12)(random); c > 0; --c)
                        bytes += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
                    bytes += chance(90) ? "\r\n" : "\n";
                }
                std::string onDisk = name;
                if (chance(10))
                    std::transform(onDisk.begin(), onDisk.end(), onDisk.begin(), ::toupper);
                WriteFile(course + "/" + onDisk, bytes);
            }
        }

        storage::LessonReader together;
        storage::FolderLookup lookup = together.LookupIn(course);
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(lookup.PathOf(name));
        storage::ItemTable all;
        all.Append("before", "all");
        std::vector<std::size_t> ends;
        together.ReadAll(paths, all, ends);

        storage::LessonReader alone;
        storage::ItemTable one;
        one.Append("before", "all");
        std::vector<std::size_t> oneByOne;
        for (const std::string& path : paths) {
            alone.ReadIfExists(path, one);
            oneByOne.push_back(one.size());
        }
        EXPECT_EQ(all, one.ToItems());
        EXPECT_EQ(all.TextBytes(), one.TextBytes());
        EXPECT_EQ(ends, oneByOne);
    }
}

// A lesson that cannot be read fails the drill's reading with that lesson's
// path: the first such lesson in order, whichever half of the lessons it lies
// in, and whatever fails after it.
TEST_F(LessonFiles, ManyLessonsReadTogetherFailAtTheFirstLessonThatCannotBeRead)
{
    constexpr int kCount = 40;
    for (const auto& [bad, alsoBad] : {std::pair{3, 0}, std::pair{30, 0}, std::pair{5, 35}, std::pair{38, 39}}) {
        SCOPED_TRACE(bad);
        std::filesystem::remove_all(course);
        ASSERT_EQ(mkdir(course.c_str(), 0777), 0);
        std::vector<std::string> paths;
        for (int n = 1; n <= kCount; ++n) {
            paths.push_back(course + "/" + std::to_string(n) + ".slo");
            if (n == bad || n == alsoBad)
                ASSERT_EQ(mkdir(paths.back().c_str(), 0777), 0); // a folder: no file to read
            else
                WriteFile(paths.back(), "w" + std::to_string(n) + ";c\r\n");
        }
        storage::LessonReader reader;
        storage::ItemTable table;
        std::vector<std::size_t> ends;
        try {
            reader.ReadAll(paths, table, ends);
            ADD_FAILURE() << "no error";
        } catch (const StorageError& e) {
            EXPECT_EQ(e.path(), paths[static_cast<std::size_t>(bad - 1)]);
        }
    }
}

// Where a journal lies among the lessons, they are read one at a time, and
// the journal is dealt with as by a single read: a damaged one is set aside
// once, and the lesson keeps its bytes.
TEST_F(LessonFiles, ManyLessonsReadTogetherDealWithAJournalAmongThem)
{
    std::vector<std::string> paths;
    std::vector<Item> expected;
    for (int n = 1; n <= 30; ++n) {
        paths.push_back(course + "/" + std::to_string(n) + ".slo");
        WriteFile(paths.back(), "w" + std::to_string(n) + ";c\r\n");
        expected.push_back({"w" + std::to_string(n), "c"});
    }
    const std::string journal = course + "/.20.slo.lexidril-journal";
    WriteFile(journal, "not a journal");
    ASSERT_EQ(chmod(journal.c_str(), 0600), 0);
    storage::TakeSetAsideJournals();

    storage::LessonReader reader;
    storage::ItemTable table;
    std::vector<std::size_t> ends;
    reader.ReadAll(paths, table, ends);
    EXPECT_EQ(table, expected);
    EXPECT_EQ(ReadFile(paths[19]), "w20;c\r\n");
    EXPECT_FALSE(testsupport::Exists(journal));
    const std::vector<storage::SetAsideJournal> setAside = storage::TakeSetAsideJournals();
    ASSERT_EQ(setAside.size(), 1u);
    EXPECT_EQ(setAside[0].file, paths[19]);
}
