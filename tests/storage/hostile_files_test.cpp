// SPDX-License-Identifier: GPL-3.0-or-later
// Lesson files that this program never wrote: binary data, NUL bytes, stray
// Ctrl+Z and CR bytes, huge lines. Reading them never crashes, gives what the
// line rules make of them, and never writes to the file or its folder.
#include "storage/LessonFiles.h"

#include "storage/StorageError.h"
#include "support/TempDir.h"
#include "support/LessonItems.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals; // embedded NUL bytes need "..."s
using storage::Item;
using storage::StorageError;
using testsupport::Entries;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct FileState {
    std::string bytes;
    ino_t inode = 0;
    timespec mtime{};
    timespec ctime{};
    std::vector<std::string> folder;
};

bool operator==(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

class HostileLesson : public ::testing::Test {
protected:
    TempDir dir{TempDir::Chdir::Yes};
    const std::string course = "kurz";
    const std::string lesson = course + "/1.slo";

    void SetUp() override { ASSERT_EQ(mkdir(course.c_str(), 0777), 0); }

    FileState State() const
    {
        FileState state;
        struct stat st {};
        EXPECT_EQ(stat(lesson.c_str(), &st), 0);
        state.bytes = ReadFile(lesson);
        state.inode = st.st_ino;
        state.mtime = st.st_mtim;
        state.ctime = st.st_ctim;
        state.folder = Entries(course);
        return state;
    }

    // Puts bytes in the lesson file, dated in the past, read-only in a
    // read-only folder, and reads it without root's right to ignore that:
    // any attempt to write there would fail the read. Afterwards the file,
    // its dates and the folder must be exactly as before.
    std::vector<Item> ReadUntouched(const std::string& bytes)
    {
        WriteFile(lesson, bytes);
        const timespec past[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, lesson.c_str(), past, 0), 0);
        chmod(lesson.c_str(), 0444);
        chmod(course.c_str(), 0555);
        const FileState before = State();

        std::vector<Item> items;
        std::optional<std::string> failure;
        testsupport::WithoutRootOverride([&] {
            try {
                items = testsupport::ReadLessonItems(lesson);
            } catch (const StorageError& e) {
                failure = e.what();
            }
        });
        EXPECT_FALSE(failure) << *failure;

        const FileState after = State();
        EXPECT_TRUE(after.bytes == before.bytes) << "the lesson's bytes changed";
        EXPECT_EQ(after.inode, before.inode);
        EXPECT_TRUE(after.mtime == before.mtime) << "the lesson was written to";
        EXPECT_TRUE(after.ctime == before.ctime) << "the lesson was changed";
        EXPECT_EQ(after.folder, before.folder);
        chmod(course.c_str(), 0755);
        chmod(lesson.c_str(), 0644);
        return items;
    }
};

TEST_F(HostileLesson, OddBytesAreReadByTheLineRules)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Item> items;
    };
    const std::vector<Case> cases = {
        {"NUL bytes are text like any other", "\0\0;\0x\0\r\n\0\r\n;\0"s,
            {{"\0\0"s, "\0x\0"s}, {"\0"s, ""}, {"", "\0"s}}},
        {"Ctrl+Z inside lines is text; at a line start it ends the lesson", "x\x1ay;z\x1a\r\n\x1a;w\r\nnever;read\r\n",
            {{"x\x1ay", "z\x1a"}}},
        {"Ctrl+Z after a stray CR is not at the start of the line", "\r\x1a;a\r\nb;c", {{"\x1a", "a"}, {"b", "c"}}},
        {"a file of lone CRs is one empty line", "\r\r\r", {{"", ""}}},
        {"lone CRs vanish from the texts and end no line", "a\rb\r;\rc\r\n\r", {{"ab", "c"}, {"", ""}}},
        {"a file saved as UTF-16 gives its bytes, split at LF",
            "\xff\xfe"
            "a\0;\0b\0\r\0\n\0c\0;\0d\0"s,
            {{"\xff\xfe"
              "a\0"s,
                 "\0b\0\0"s},
                {"\0c\0"s, "\0d\0"s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadUntouched(c.bytes), c.items);
    }
}

TEST_F(HostileLesson, EveryByteValueInOneFile)
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    // LF (10) ends the first line; in the second, CR (13) is dropped, Ctrl+Z
    // (26) is text and ';' (59) separates the texts.
    std::string first, english, czech;
    for (int b = 0; b < 10; ++b)
        first += static_cast<char>(b);
    for (int b = 11; b < 59; ++b)
        if (b != 13)
            english += static_cast<char>(b);
    for (int b = 60; b < 256; ++b)
        czech += static_cast<char>(b);
    EXPECT_THAT(ReadUntouched(bytes), ElementsAre(Item{first, ""}, Item{english, czech}));
}

TEST_F(HostileLesson, FourMegabyteLinesOfBinaryData)
{
    // Every byte value but the line and field separators, CRs sprinkled in.
    std::string noise;
    noise.reserve(4 << 20);
    for (std::size_t i = 0; noise.size() < (4u << 20); ++i) {
        const char c = static_cast<char>(i * 7 % 256);
        if (c != '\n' && c != '\r' && c != ';')
            noise += c;
    }
    const std::string half = noise.substr(0, noise.size() / 2);
    std::string withCrs = half;
    for (std::size_t i = 1000; i < withCrs.size(); i += 1001)
        withCrs.insert(i, 1, '\r');

    // One line without a separator or a line end: all English.
    EXPECT_THAT(ReadUntouched(noise), ElementsAre(Item{noise, ""}));
    // Two halves of a 4 MB line, CRs dropped, then a short line.
    EXPECT_THAT(ReadUntouched(withCrs + ";" + withCrs + "\r\nlast;row"),
        ElementsAre(Item{half, half}, Item{"last", "row"}));
}

TEST_F(HostileLesson, AnUnreadableLessonFailsWithTheReasonAndStaysAsItWas)
{
    WriteFile(lesson, "a;b\r\n");
    chmod(lesson.c_str(), 0);
    std::optional<StorageError> failure;
    testsupport::WithoutRootOverride([&] {
        try {
            testsupport::ReadLessonItems(lesson);
        } catch (const StorageError& e) {
            failure = e;
        }
    });
    chmod(lesson.c_str(), 0644);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), EACCES);
    EXPECT_THAT(failure->what(), HasSubstr("Permission denied"));
    EXPECT_EQ(ReadFile(lesson), "a;b\r\n");
    EXPECT_THAT(Entries(course), ElementsAre("1.slo"));
}

// What stands in a lesson's place may be no file at all: a named pipe would
// wait for a writer forever, a device may never end.
TEST_F(HostileLesson, APipeOrADeviceIsRefusedAtOnce)
{
    ASSERT_EQ(mkfifo(lesson.c_str(), 0644), 0);
    EXPECT_THROW(testsupport::ReadLessonItems(lesson), StorageError);
    unlink(lesson.c_str());

    ASSERT_EQ(symlink("/dev/zero", lesson.c_str()), 0);
    try {
        testsupport::ReadLessonItems(lesson);
        ADD_FAILURE() << "a device was read as a lesson";
    } catch (const StorageError& e) {
        EXPECT_EQ(e.code(), EINVAL);
    }
}

} // namespace
