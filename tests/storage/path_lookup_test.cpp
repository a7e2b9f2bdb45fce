// SPDX-License-Identifier: GPL-3.0-or-later
// Names in any letter case, as on Windows: the exact entry wins, else the
// one matching without regard to case, and with several such the choice never
// depends on the order in which a folder lists its entries.
#include "storage/CourseFolders.h"
#include "storage/CourseList.h"
#include "storage/LessonFiles.h"
#include "storage/PathLookup.h"
#include "storage/StorageError.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using testsupport::Entries;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Makes each entry in turn: a name ending in "/" is a folder.
void Make(const std::vector<std::string>& entries)
{
    for (const std::string& entry : entries) {
        if (entry.back() == '/')
            ASSERT_EQ(mkdir(entry.c_str(), 0777), 0) << entry;
        else
            WriteFile(entry, "a;b\r\n");
    }
}

struct Case {
    const char* what;
    std::vector<std::string> entries;
    std::string asked;
    std::string found;
};

const Case kCases[] = {
    {"exact", {"kurz/", "kurz/1.slo"}, "kurz/1.slo", "kurz/1.slo"},
    {"file in another case", {"kurz/", "kurz/1.SLO"}, "kurz/1.slo", "kurz/1.SLO"},
    {"folder and file in another case", {"Kurz/", "Kurz/1.Slo"}, "kurz/1.slo", "Kurz/1.Slo"},
    {"Czech letters",
        {"\xc4\x8c"
         "E\xc5\xa0TINA/"},
        "\xc4\x8d"
        "e\xc5\xa1tina",
        "\xc4\x8c"
        "E\xc5\xa0TINA"},
    {"exact wins over a twin", {"kurz/", "kurz/1.SLO", "kurz/1.slo"}, "kurz/1.slo", "kurz/1.slo"},
    {"exact wins, twin made first", {"kurz/", "kurz/1.slo", "kurz/1.SLO"}, "kurz/1.SLO", "kurz/1.SLO"},
    {"exact folder wins", {"kurz/", "KURZ/", "KURZ/1.slo"}, "kurz/1.slo", "kurz/1.slo"},
    {"nothing matches: kept as asked", {"Kurz/"}, "kurz/2.slo", "Kurz/2.slo"},
    {"missing folder: the rest kept", {"Kurz/"}, "kurz/Nový/1.slo", "Kurz/Nový/1.slo"},
    {"no folder at all", {}, "kurz/1.slo", "kurz/1.slo"},
    {"bytes that are no UTF-8 match only themselves", {"k\xe8/"}, "K\xe8", "k\xe8"},
    {"a different name", {"kurz/", "kurz/1.slo"}, "kurz/11.slo", "kurz/11.slo"},
};

TEST(PathLookup, FindsEntriesInAnyLetterCase)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir(TempDir::Chdir::Yes);
        Make(c.entries);
        EXPECT_EQ(storage::FindPath(c.asked), c.found);
        EXPECT_EQ(storage::FindPath(dir / c.asked), dir / c.found); // absolute paths alike
    }
}

TEST(PathLookup, SeveralMatchesWithoutAnExactOneGiveTheFirstInByteOrder)
{
    // Made in both orders, so that the folder lists them in both orders.
    for (const std::vector<std::string>& entries :
        {std::vector<std::string>{"kurz/", "kurz/1.sLO", "kurz/1.Slo", "kurz/1.SLO"},
            std::vector<std::string>{"kurz/", "kurz/1.SLO", "kurz/1.Slo", "kurz/1.sLO"}}) {
        TempDir dir(TempDir::Chdir::Yes);
        Make(entries);
        EXPECT_EQ(storage::FindPath("kurz/1.slo"), "kurz/1.SLO");
        storage::FolderLookup lookup("kurz");
        EXPECT_EQ(lookup.PathOf("1.slo"), "kurz/1.SLO");
        EXPECT_EQ(lookup.PathOf("1.sLO"), "kurz/1.sLO"); // an exact one still wins
        EXPECT_EQ(lookup.Find("2.slo"), std::nullopt);
    }
}

// Counting, creating and writing agree with the lookup.
TEST(PathLookup, CourseOperationsUseTheFolderInItsOwnCase)
{
    TempDir dir(TempDir::Chdir::Yes);
    Make({"Kurz/", "Kurz/1.SLO", "Kurz/2.slo", "Kurz/1.FRA"});

    const storage::LessonCounts counts = storage::CountLessons("kurz");
    EXPECT_EQ(counts.words, 2);
    EXPECT_EQ(counts.phrases, 1);

    // No twin folder, neither by "Nový" nor before a lesson is read or saved.
    EXPECT_THROW(storage::CreateCourseFolder("KURZ"), storage::StorageError);
    storage::EnsureCourseFolder("kurz");
    EXPECT_EQ(Entries("."), std::vector<std::string>{"Kurz"});

    // A save over a lesson found in another case keeps its file and name.
    const std::string lesson = storage::FindPath(storage::LessonFileName("kurz", "1", storage::LessonKind::Words));
    ASSERT_EQ(lesson, "Kurz/1.SLO");
    storage::WriteLessonItems(lesson, {{"dog", "pes"}});
    EXPECT_EQ(ReadFile("Kurz/1.SLO"), "dog;pes\r\n");
    EXPECT_EQ(Entries("Kurz"), (std::vector<std::string>{"1.FRA", "1.SLO", "2.slo"}));

    // A new course below a folder in another case goes into that folder.
    storage::CreateCourseFolder("KURZ/Nový");
    EXPECT_EQ(Entries("Kurz").size(), 4u);
}

} // namespace
