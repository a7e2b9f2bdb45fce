// What a save keeps: the file itself (its inode, links, owner) where a
// replacement would change it, the old bytes when a write fails, and nothing
// else in the folder afterwards, however often a save was killed. Run with
// unnamed temporary files and with named ones, as on file systems without
// unnamed files.
#include "storage/CourseList.h"
#include "storage/FileIo.h"
#include "storage/FileStamp.h"
#include "storage/LessonFiles.h"
#include "storage/StorageError.h"
#include "support/StorageFailure.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using storage::FileStamp;
using storage::Item;
using storage::StorageError;
using testsupport::Entries;
using testsupport::FailureOf;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct stat StatOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
}

class SafeSave : public ::testing::TestWithParam<bool> {
protected:
    TempDir dir{TempDir::Chdir::Yes};
    const std::string course = "Kurz";
    const std::string lesson = course + "/1.slo";
    const std::string oldBytes = "old;star\xfd\r\nkeep;dr\x9e"
                                 "et\r\n";

    void SetUp() override
    {
        ASSERT_EQ(mkdir(course.c_str(), 0777), 0);
        storage::fileio::UseUnnamedTemporaryFiles(GetParam());
    }
    void TearDown() override { storage::fileio::UseUnnamedTemporaryFiles(true); }
};

INSTANTIATE_TEST_SUITE_P(Temporaries, SafeSave, ::testing::Bool(),
    [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

TEST_P(SafeSave, StampsTellVersionsApart)
{
    FileStamp written;
    storage::WriteLessonItems(lesson, {{"a", "b"}}, &written);
    EXPECT_EQ(storage::StampOf(lesson), written);
    FileStamp read;
    storage::ReadLessonItems(lesson, &read);
    EXPECT_EQ(read, written);
    EXPECT_NE(StatOf(lesson).st_ino, 0u);

    // Another program rewrites the lesson in place, or replaces it by a file
    // of the same size.
    WriteFile(lesson, "a;b\r\nc;d\r\n");
    const std::optional<FileStamp> rewritten = storage::StampOf(lesson);
    EXPECT_NE(rewritten, written);
    WriteFile(course + "/new", "x;y\r\nz;w\r\n");
    ASSERT_EQ(rename((course + "/new").c_str(), lesson.c_str()), 0);
    EXPECT_NE(storage::StampOf(lesson), rewritten);

    EXPECT_FALSE(storage::StampOf(course + "/2.slo"));
    WriteFile("elsewhere", "q;r\r\n"); // a link stands for the file it names
    ASSERT_EQ(symlink("../elsewhere", (course + "/3.slo").c_str()), 0);
    EXPECT_EQ(storage::StampOf(course + "/3.slo"), storage::StampOf("elsewhere"));
}

TEST_P(SafeSave, AnOrdinarySaveReplacesTheFile)
{
    WriteFile(lesson, oldBytes);
    const ino_t before = StatOf(lesson).st_ino;
    storage::WriteLessonItems(lesson, {{"a", "b"}});
    EXPECT_EQ(ReadFile(lesson), "a;b\r\n");
    EXPECT_NE(StatOf(lesson).st_ino, before);
    EXPECT_THAT(Entries(course), ElementsAre("1.slo"));
}

// Lessons that a replacement would change into another file, or that cannot
// be replaced, are written in place; the case is set up before root's
// override is dropped.
struct InPlaceCase {
    const char* name;
    std::function<void(const std::string& course, const std::string& lesson)> setUp;
    std::vector<std::string> entries; // of the course folder afterwards
};

const InPlaceCase kInPlaceCases[] = {
    {"folder without write permission",
        [](const std::string& course, const std::string&) { chmod(course.c_str(), 0555); }, {"1.slo"}},
    {"a second hard link",
        [](const std::string& course, const std::string& lesson) {
            link(lesson.c_str(), (course + "/linked").c_str());
        },
        {"1.slo", "linked"}},
    {"another user's lesson, writable by our group",
        [](const std::string&, const std::string& lesson) {
            chown(lesson.c_str(), 65534, getegid());
            chmod(lesson.c_str(), 0664);
        },
        {"1.slo"}},
};

TEST_P(SafeSave, WhereAReplacementWouldChangeTheFileItIsWrittenInPlace)
{
    const std::vector<Item> rows(40'000,
        Item{"a longer English phrase",
            "del\xb9\xed \xe8"
            "esk\xe1 fr\xe1ze"});
    storage::WriteLessonItems("new.slo", rows);
    const std::string newBytes = ReadFile("new.slo");
    for (const InPlaceCase& c : kInPlaceCases) {
        SCOPED_TRACE(c.name);
        WriteFile(lesson, oldBytes);
        c.setUp(course, lesson);
        const struct stat before = StatOf(lesson);

        // A write that fails part-way (files may grow to 64 KiB only, the
        // new lesson needs about 1 MiB) puts the old bytes back.
        std::optional<StorageError> failure;
        {
            testsupport::FileSizeLimit limit(64 * 1024);
            testsupport::WithoutRootOverride(
                [&] { failure = FailureOf([&] { storage::WriteLessonItems(lesson, rows); }); });
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code(), EFBIG);
        EXPECT_EQ(ReadFile(lesson), oldBytes);

        FileStamp written;
        testsupport::WithoutRootOverride([&] { storage::WriteLessonItems(lesson, rows, &written); });
        EXPECT_EQ(ReadFile(lesson), newBytes);
        const struct stat after = StatOf(lesson);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, before.st_nlink);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(storage::StampOf(lesson), written);
        EXPECT_EQ(Entries(course), c.entries);

        // Shorter contents cut the file to their length.
        testsupport::WithoutRootOverride([&] { storage::WriteLessonItems(lesson, {{"a", "b"}}); });
        EXPECT_EQ(ReadFile(lesson), "a;b\r\n");
        EXPECT_EQ(StatOf(lesson).st_ino, before.st_ino);
        if (c.entries.size() > 1) {
            EXPECT_EQ(ReadFile(course + "/" + c.entries[1]), "a;b\r\n");
        }

        chmod(course.c_str(), 0755);
        std::filesystem::remove_all(course);
        ASSERT_EQ(mkdir(course.c_str(), 0777), 0);
    }
}

TEST_P(SafeSave, TheCourseListFollowsTheSameRules)
{
    WriteFile("dir.txt", "A\r\n");
    link("dir.txt", "dir-link.txt");
    const ino_t before = StatOf("dir.txt").st_ino;
    storage::WriteCourseList("dir.txt", {"A", "B"});
    EXPECT_EQ(ReadFile("dir-link.txt"), "A\r\nB\r\n");
    EXPECT_EQ(StatOf("dir.txt").st_ino, before);
}

TEST_P(SafeSave, LeftoverTemporariesOfTheLessonAreRemoved)
{
    WriteFile(lesson, oldBytes);
    const std::vector<std::string> leftovers = {".1.slo.Ab3dE9", ".1.slo.ZZZZZZ", ".1.slo.000000"};
    const std::vector<std::string> others = {
        ".1.slo.abc", // another pattern
        ".1.slo.Ab3dE9x", ".1.slo.Ab-dE9",
        ".11.slo.Ab3dE9", // another lesson's
        ".1.fra.Ab3dE9",
        "1.slo.Ab3dE9", // not hidden
    };
    for (const std::string& name : leftovers)
        WriteFile(course + "/" + name, oldBytes);
    for (const std::string& name : others)
        WriteFile(course + "/" + name, oldBytes);
    mkdir((course + "/.1.slo.Folder").c_str(), 0777); // not a file
    symlink("1.slo", (course + "/.1.slo.Linked").c_str());

    storage::WriteLessonItems(lesson, {{"a", "b"}});
    std::vector<std::string> expected = others;
    expected.insert(expected.end(), {".1.slo.Folder", ".1.slo.Linked", "1.slo"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(course), expected);
    EXPECT_EQ(ReadFile(lesson), "a;b\r\n");
}

TEST_P(SafeSave, KilledSavesLeaveOnlyTheLessonAfterTheNextSave)
{
    // Two lessons of a few MiB, so that a kill often lands in a save.
    const std::vector<Item> first(100'000,
        Item{"an English phrase",
            "\xe8"
            "esk\xe1 fr\xe1ze"});
    const std::vector<Item> second(120'000, Item{"another phrase", "jin\xe1 fr\xe1ze"});
    storage::WriteLessonItems(lesson, second);
    const std::string secondBytes = ReadFile(lesson);
    storage::WriteLessonItems(lesson, first);
    const std::string firstBytes = ReadFile(lesson);

    std::mt19937 random(12);
    bool leftovers = false;
    for (int round = 0; round < 30; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                for (int i = 0;; ++i)
                    storage::WriteLessonItems(lesson, i % 2 ? first : second);
            } catch (...) {
            }
            _exit(1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<>(0, 30'000)(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "round " << round; // saving did not fail
        const std::string now = ReadFile(lesson);
        EXPECT_TRUE(now == firstBytes || now == secondBytes) << "round " << round;
        leftovers = leftovers || Entries(course).size() > 1;
    }
    // Named temporary files do stay behind a kill (until the next save).
    if (!GetParam()) {
        EXPECT_TRUE(leftovers);
    }
    storage::WriteLessonItems(lesson, first);
    EXPECT_THAT(Entries(course), ElementsAre("1.slo"));
    EXPECT_EQ(ReadFile(lesson), firstBytes);
}

} // namespace
