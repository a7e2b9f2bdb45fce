// SPDX-License-Identifier: GPL-3.0-or-later
// What a save keeps: the file itself (its inode, links, owner, extended
// attributes) where a replacement would change it, the old bytes when a write
// fails or the saving process is killed, and nothing else in the folder
// afterwards. Run with unnamed temporary files and with named ones, as on
// file systems without unnamed files.
#include "storage/CourseList.h"
#include "storage/FileIo.h"
#include "storage/FileStamp.h"
#include "storage/LessonFiles.h"
#include "storage/Recovery.h"
#include "storage/StorageError.h"
#include "support/KilledSave.h"
#include "support/StorageFailure.h"
#include "support/TempDir.h"
#include "support/LessonItems.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using storage::FileStamp;
using storage::Item;
using storage::StorageError;
using storage::fileio::SaveStep;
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

bool IsJournal(const std::string& name)
{
    return name.ends_with(".lexidril-journal");
}

// Whether the entries of a folder hold a journal.
bool HoldsJournal(const std::vector<std::string>& entries)
{
    return std::any_of(entries.begin(), entries.end(), IsJournal);
}

class SafeSave : public ::testing::TestWithParam<bool> {
protected:
    TempDir dir{TempDir::Chdir::Yes};
    const std::string course = "Kurz";
    const std::string lesson = course + "/1.slo";
    const std::string oldBytes = "old;star\xfd\r\nkeep;dr\x9e"
                                 "et\r\n";
    // Where journals go that cannot lie beside their lesson.
    const std::string state = dir / "state";
    const std::string journals = state + "/lexidril";

    const testsupport::StateHome stateHome{state};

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
    testsupport::ReadLessonItems(lesson, &read);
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

    // ... or rewrites it in place at the same size and puts the old
    // modification time back, as `cp -p` or `rsync -t --inplace` do.
    const struct stat replaced = StatOf(lesson);
    const std::optional<FileStamp> beforeCopy = storage::StampOf(lesson);
    WriteFile(lesson, "x;Y\r\nz;W\r\n");
    const timespec times[2] = {replaced.st_atim, replaced.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, lesson.c_str(), times, 0), 0);
    ASSERT_EQ(StatOf(lesson).st_mtim.tv_nsec, replaced.st_mtim.tv_nsec);
    EXPECT_NE(storage::StampOf(lesson), beforeCopy);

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
    bool givesTheFileAway = false;    // to another owner, which needs root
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
        {"1.slo"}, true},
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
        if (c.givesTheFileAway && geteuid() != 0) {
            std::cout << "[ SKIPPED  ] " << c.name << ": only root can give a file to another user\n";
            std::filesystem::remove(lesson);
            continue;
        }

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

TEST_P(SafeSave, OnlyOurOwnLeftoversOfTheLessonAreRemoved)
{
    WriteFile(lesson, oldBytes);
    const std::vector<std::string> leftovers = {".1.slo.lexidril-tmp-Ab3dE9", ".1.slo.lexidril-tmp-ZZZZZZ",
        ".1.slo.lexidril-tmp-000000"};
    const std::vector<std::string> others = {
        ".1.slo.backup", // the user's own
        ".1.slo.orig01", ".1.slo.Ab3dE9",
        ".1.slo.lexidril-tmp-abc", // another pattern
        ".1.slo.lexidril-tmp-Ab3dE9x", ".1.slo.lexidril-tmp-Ab-dE9",
        ".11.slo.lexidril-tmp-Ab3dE9", // another lesson's
        ".1.fra.lexidril-tmp-Ab3dE9",
        "1.slo.lexidril-tmp-Ab3dE9", // not hidden
    };
    for (const std::string& name : leftovers)
        WriteFile(course + "/" + name, oldBytes);
    for (const std::string& name : others)
        WriteFile(course + "/" + name, oldBytes);
    mkdir((course + "/.1.slo.lexidril-tmp-Folder").c_str(), 0777); // not a file
    symlink("1.slo", (course + "/.1.slo.lexidril-tmp-Linked").c_str());

    storage::WriteLessonItems(lesson, {{"a", "b"}});
    std::vector<std::string> expected = others;
    expected.insert(expected.end(), {".1.slo.lexidril-tmp-Folder", ".1.slo.lexidril-tmp-Linked", "1.slo"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(course), expected);
    EXPECT_EQ(ReadFile(lesson), "a;b\r\n");
    for (const std::string& name : others)
        EXPECT_EQ(ReadFile(course + "/" + name), oldBytes) << name;
}

// Two lessons of a few MiB, so that an in-place save takes several steps.
struct TwoLessons {
    std::vector<Item> small{40'000,
        Item{"an English phrase",
            "\xe8"
            "esk\xe1 fr\xe1ze"}};
    std::vector<Item> large{70'000, Item{"another, longer English phrase", "jin\xe1, del\x9a\xed fr\xe1ze"}};
    std::string smallBytes;
    std::string largeBytes;

    explicit TwoLessons(const std::string& scratch)
    {
        storage::WriteLessonItems(scratch, small);
        smallBytes = ReadFile(scratch);
        storage::WriteLessonItems(scratch, large);
        largeBytes = ReadFile(scratch);
        std::filesystem::remove(scratch);
    }
};

TEST_P(SafeSave, KilledSavesLeaveOnlyTheLessonAfterTheNextSave)
{
    const TwoLessons lessons("scratch.slo");
    storage::WriteLessonItems(lesson, lessons.small);
    const auto save = [&](const std::vector<Item>& rows) { return [&] { storage::WriteLessonItems(lesson, rows); }; };
    const std::vector<SaveStep> steps = testsupport::StepsOf(save(lessons.large));
    ASSERT_THAT(steps, ElementsAre(SaveStep::TemporaryCreated, SaveStep::TemporaryWritten, SaveStep::Replaced));

    // Each step, waited for; then kills that land wherever the save has got
    // to when the signal arrives.
    bool leftovers = false;
    for (int trial = 0; trial < 12; ++trial) {
        const int stopAt = trial % static_cast<int>(steps.size());
        const bool hold = trial < 2 * static_cast<int>(steps.size());
        SCOPED_TRACE(::testing::Message() << "trial " << trial << ", step " << stopAt << (hold ? "" : ", not held"));
        const std::string before = ReadFile(lesson);
        const std::string& after = before == lessons.smallBytes ? lessons.largeBytes : lessons.smallBytes;
        testsupport::KillSaveAtStep(save(before == lessons.smallBytes ? lessons.large : lessons.small), stopAt, hold);
        const std::string now = ReadFile(lesson);
        EXPECT_TRUE(now == before || now == after);
        if (hold) {
            EXPECT_EQ(now, stopAt == 2 ? after : before);
        }
        // A kill that races the save may also land between an unnamed
        // file's link and its rename: only the held steps tell the kinds apart.
        if (hold)
            leftovers = leftovers || Entries(course).size() > 1;
    }
    // Named temporary files do stay behind a kill (until the next save).
    EXPECT_EQ(leftovers, !GetParam());
    storage::WriteLessonItems(lesson, lessons.small);
    EXPECT_THAT(Entries(course), ElementsAre("1.slo"));
    EXPECT_EQ(ReadFile(lesson), lessons.smallBytes);
}

// The two ways a lesson is written in place with a journal: beside the lesson
// (a second hard link keeps the folder writable), and in the state folder
// (the course folder takes no new file; the saving child obeys permissions).
struct JournalCase {
    const char* name;
    bool besideTheLesson;
};

TEST_P(SafeSave, KilledInPlaceSavesEndWholeOldOrWholeNewAfterOneRead)
{
    const TwoLessons lessons("scratch.slo");
    for (const JournalCase c :
        {JournalCase{"journal beside the lesson", true}, JournalCase{"journal kept away", false}}) {
        SCOPED_TRACE(c.name);
        storage::WriteLessonItems(lesson, lessons.small);
        if (c.besideTheLesson) {
            ASSERT_EQ(link(lesson.c_str(), "linked.slo"), 0);
        } else {
            ASSERT_EQ(chmod(course.c_str(), 0555), 0);
        }
        const auto save = [&](const std::vector<Item>& rows) {
            return [&, besideTheLesson = c.besideTheLesson] {
                std::optional<testsupport::PermissionsObeyed> obeyed;
                if (!besideTheLesson)
                    obeyed.emplace();
                storage::WriteLessonItems(lesson, rows);
            };
        };
        const std::vector<SaveStep> grow = testsupport::StepsOf(save(lessons.large));
        const std::vector<SaveStep> shrink = testsupport::StepsOf(save(lessons.small));
        ASSERT_GE(std::count(grow.begin(), grow.end(), SaveStep::InPlaceWritten), 3);
        ASSERT_EQ(grow.back(), SaveStep::JournalRemoved);
        const std::string journalFolder = c.besideTheLesson ? course : journals;

        // Every step of a growing and of a shrinking save, waited for; then
        // kills that land wherever the save has got to when the signal comes.
        struct Trial {
            bool growing;
            int stopAt;
            bool hold;
        };
        std::vector<Trial> trials;
        for (const bool growing : {true, false})
            for (int step = 0; step < static_cast<int>((growing ? grow : shrink).size()); ++step)
                trials.push_back({growing, step, true});
        std::mt19937 random(21);
        for (int i = 0; i < 6; ++i) {
            const bool growing = i % 2 == 0;
            trials.push_back({growing,
                std::uniform_int_distribution<int>(0, static_cast<int>((growing ? grow : shrink).size()) - 1)(random),
                false});
        }
        for (const Trial& trial : trials) {
            SCOPED_TRACE(::testing::Message() << (trial.growing ? "growing" : "shrinking") << ", step " << trial.stopAt
                                              << (trial.hold ? "" : ", not held"));
            const std::string& before = trial.growing ? lessons.smallBytes : lessons.largeBytes;
            const std::string& after = trial.growing ? lessons.largeBytes : lessons.smallBytes;
            WriteFile(lesson, before); // in place: the links and the inode stay
            const std::vector<SaveStep>& steps = trial.growing ? grow : shrink;
            testsupport::KillSaveAtStep(save(trial.growing ? lessons.large : lessons.small), trial.stopAt, trial.hold);
            const auto next = static_cast<std::size_t>(trial.stopAt) + 1;
            if (trial.hold && steps[next - 1] == SaveStep::InPlaceWritten && steps[next] == SaveStep::InPlaceWritten) {
                // Torn: the journal has work to do.
                EXPECT_TRUE(HoldsJournal(Entries(journalFolder)));
                const std::string torn = ReadFile(lesson);
                EXPECT_TRUE(torn != before && torn != after);
            }

            const bool torn = ReadFile(lesson) != before && ReadFile(lesson) != after;
            // A reader that may write nothing sees what the recovering read
            // below gives, and leaves the lesson and the journal as they are.
            const std::string left = ReadFile(lesson);
            const std::vector<std::string> leftEntries = Entries(journalFolder);
            storage::ItemTable peeked;
            testsupport::WithoutRootOverride([&] { storage::PeekLessonItems(lesson, peeked); });
            EXPECT_EQ(ReadFile(lesson), left);
            EXPECT_EQ(Entries(journalFolder), leftEntries);
            std::vector<Item> items;
            testsupport::WithoutRootOverride([&] { items = testsupport::ReadLessonItems(lesson); });
            EXPECT_TRUE(peeked == items);
            const std::string now = ReadFile(lesson);
            ASSERT_TRUE(now == before || now == after);
            // A torn write is completed: the save that was killed had its
            // bytes whole in the journal before it began.
            if (torn) {
                EXPECT_EQ(now, after);
            }
            EXPECT_TRUE(storage::TakeSetAsideJournals().empty());
            EXPECT_EQ(items.size(), (now == lessons.smallBytes ? lessons.small : lessons.large).size());
            EXPECT_FALSE(HoldsJournal(Entries(journalFolder)));
        }
        EXPECT_EQ(StatOf(lesson).st_nlink, c.besideTheLesson ? 2u : 1u);

        chmod(course.c_str(), 0755);
        std::filesystem::remove_all(course);
        std::filesystem::remove("linked.slo");
        ASSERT_EQ(mkdir(course.c_str(), 0777), 0);
    }
}

// The one file of the folder whose name holds mark, as a journal set aside
// leaves it (for us alone); empty when there is none.
std::string KeptText(const std::string& folder, const std::string& mark)
{
    std::string text;
    for (const std::string& name : Entries(folder)) {
        if (name.find(mark) != std::string::npos) {
            EXPECT_TRUE(text.empty()) << "more than one: " << name;
            text = ReadFile(folder + "/" + name);
            EXPECT_EQ(StatOf(folder + "/" + name).st_mode & 07777, 0600u);
        }
    }
    return text;
}

// The one file that holds the text an interrupted save was writing, of a
// journal set aside; empty when there is none.
std::string InterruptedText(const std::string& folder)
{
    return KeptText(folder, ".lexidril-interrupted-");
}

// The one file beside the lesson that holds the old text of a journal set
// aside, and the notice of it; empty when there is none.
std::string SetAsideText(const std::string& folder, const std::string& lessonPath)
{
    std::string text;
    for (const std::string& name : Entries(folder)) {
        if (name.find(".lexidril-before-") != std::string::npos) {
            EXPECT_TRUE(text.empty()) << "more than one: " << name;
            text = ReadFile(folder + "/" + name);
            EXPECT_EQ(StatOf(folder + "/" + name).st_mode & 07777, 0600u);
        }
    }
    const std::vector<storage::SetAsideJournal> notices = storage::TakeSetAsideJournals();
    EXPECT_EQ(notices.size(), text.empty() ? 0u : 1u);
    if (!notices.empty()) {
        EXPECT_EQ(notices[0].file, lessonPath);
        EXPECT_EQ(ReadFile(notices[0].kept), text);
        EXPECT_EQ(notices[0].interrupted.empty(), InterruptedText(folder).empty());
        if (!notices[0].interrupted.empty()) {
            EXPECT_EQ(ReadFile(notices[0].interrupted), InterruptedText(folder));
        }
    }
    return text;
}

// A journal is applied only to the torn result of its own save. Whatever else
// the file has become since the kill keeps its bytes, and the text from
// before the interrupted save is kept aside and reported once.
TEST_P(SafeSave, AJournalRestoresOnlyTheTornResultOfItsOwnSave)
{
    const TwoLessons lessons("scratch.slo");
    const std::string journal = course + "/.1.slo.lexidril-journal";
    const auto saveLarge = [&] { storage::WriteLessonItems(lesson, lessons.large); };
    // A hard link keeps the save in place.
    const auto fresh = [&] {
        std::filesystem::remove_all(course);
        std::filesystem::remove("linked.slo");
        ASSERT_EQ(mkdir(course.c_str(), 0777), 0);
        storage::WriteLessonItems(lesson, lessons.small);
        ASSERT_EQ(link(lesson.c_str(), "linked.slo"), 0);
    };
    fresh();
    const std::vector<SaveStep> steps = testsupport::StepsOf(saveLarge);
    const auto step = [&](SaveStep at) {
        return static_cast<int>(std::find(steps.begin(), steps.end(), at) - steps.begin());
    };
    const int midWrite = step(SaveStep::InPlaceWritten);
    const auto killMidWrite = [&] {
        fresh();
        ASSERT_TRUE(testsupport::KillSaveAtStep(saveLarge, midWrite));
        ASSERT_TRUE(testsupport::Exists(journal));
        const std::string torn = ReadFile(lesson);
        ASSERT_TRUE(torn != lessons.smallBytes && torn != lessons.largeBytes);
    };

    {
        SCOPED_TRACE("a genuine torn write is completed");
        killMidWrite();
        EXPECT_EQ(testsupport::ReadLessonItems(lesson).size(), lessons.large.size());
        EXPECT_EQ(ReadFile(lesson), lessons.largeBytes);
        EXPECT_FALSE(testsupport::Exists(journal));
        EXPECT_EQ(SetAsideText(course, lesson), "");
    }
    {
        SCOPED_TRACE("killed after the new bytes were complete: they stay");
        fresh();
        // The journal is no more readable than the lesson, and only we write it.
        ASSERT_EQ(chmod(lesson.c_str(), 0664), 0);
        ASSERT_TRUE(testsupport::KillSaveAtStep(saveLarge, step(SaveStep::InPlaceFlushed)));
        EXPECT_EQ(StatOf(journal).st_mode & 07777, 0644u);
        EXPECT_EQ(testsupport::ReadLessonItems(lesson).size(), lessons.large.size());
        EXPECT_FALSE(testsupport::Exists(journal));
        EXPECT_EQ(SetAsideText(course, lesson), "");
    }
    {
        SCOPED_TRACE("an edit made in place after the kill is kept");
        killMidWrite();
        std::string edited = ReadFile(lesson) + "added;p\xF8idan\xE9\r\n";
        WriteFile(lesson, edited); // in place, as a text editor may
        testsupport::ReadLessonItems(lesson);
        EXPECT_EQ(ReadFile(lesson), edited);
        EXPECT_FALSE(testsupport::Exists(journal));
        EXPECT_EQ(SetAsideText(course, lesson), lessons.smallBytes);
        // The text the killed save was writing is kept too.
        EXPECT_EQ(InterruptedText(course), lessons.largeBytes);
        // Reported once: the next read finds nothing more to say.
        testsupport::ReadLessonItems(lesson);
        EXPECT_TRUE(storage::TakeSetAsideJournals().empty());
    }
    {
        SCOPED_TRACE("a lesson replaced by another program is kept");
        killMidWrite();
        WriteFile(course + "/other", "x;y\r\n");
        ASSERT_EQ(rename((course + "/other").c_str(), lesson.c_str()), 0);
        EXPECT_EQ(testsupport::ReadLessonItems(lesson), (std::vector<Item>{{"x", "y"}}));
        EXPECT_EQ(SetAsideText(course, lesson), lessons.smallBytes);
    }
    {
        SCOPED_TRACE("a new lesson on the freed inode number is kept");
        killMidWrite();
        const ino_t freed = StatOf(lesson).st_ino;
        ASSERT_EQ(unlink(lesson.c_str()), 0);
        ASSERT_EQ(unlink("linked.slo"), 0);
        // The file system hands the number out again, mostly at once: files
        // are made until one gets it (on one that does not, the journal still
        // names another inode).
        const std::string rows = "a;b\r\nc;d\r\ne;f\r\n";
        for (int attempt = 0; attempt < 200; ++attempt) {
            const std::string spare = course + "/spare" + std::to_string(attempt);
            WriteFile(spare, rows);
            if (StatOf(spare).st_ino == freed) {
                ASSERT_EQ(rename(spare.c_str(), lesson.c_str()), 0);
                break;
            }
        }
        if (!testsupport::Exists(lesson))
            WriteFile(lesson, rows);
        for (const std::string& name : Entries(course))
            if (name.starts_with("spare"))
                std::filesystem::remove(course + "/" + name);
        EXPECT_EQ(testsupport::ReadLessonItems(lesson).size(), 3u);
        EXPECT_EQ(ReadFile(lesson), rows);
        EXPECT_EQ(SetAsideText(course, lesson), lessons.smallBytes);
    }
    // A damaged journal is applied to nothing: the torn lesson stays as it
    // is. Of the journal a text is kept only where its own checksum holds;
    // without the old one, the journal's bytes are kept as they are.
    const std::size_t newBytes = lessons.largeBytes.size();
    struct Damage {
        const char* name;
        std::function<void(std::string&)> spoil;
        bool oldKept;
        bool newKept;
    };
    const Damage damages[] = {
        {"a bit flipped in the new bytes", [](std::string& j) { j[j.size() - 3] ^= 0x04; }, true, false},
        {"cut short", [](std::string& j) { j.pop_back(); }, true, false},
        {"a bit flipped in the old bytes", [&](std::string& j) { j[j.size() - newBytes - 5] ^= 0x04; }, false, true},
        {"a header that cannot be read", [](std::string& j) { j[j.find("inode")] = 'I'; }, false, false},
        {"a first version whose old bytes fail their checksum",
            [&](std::string& j) {
                const struct stat st = StatOf(lesson);
                j = "lexidril journal 1\ndevice " + std::to_string(st.st_dev) + "\ninode " + std::to_string(st.st_ino)
                    + "\nold-size 3\nold-sum 0\nnew-size 0\nnew-sum 0\n\nold";
            },
            false, false},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        killMidWrite();
        const std::string torn = ReadFile(lesson);
        std::string damaged = ReadFile(journal);
        d.spoil(damaged);
        WriteFile(journal, damaged);
        testsupport::ReadLessonItems(lesson);
        EXPECT_EQ(ReadFile(lesson), torn);
        EXPECT_FALSE(testsupport::Exists(journal));
        const std::string kept = KeptText(course, ".lexidril-before-");
        const std::string copy = KeptText(course, ".lexidril-damaged-journal-");
        EXPECT_EQ(kept, d.oldKept ? lessons.smallBytes : "");
        EXPECT_EQ(InterruptedText(course), d.newKept ? lessons.largeBytes : "");
        EXPECT_EQ(copy, d.oldKept ? "" : damaged);
        const std::vector<storage::SetAsideJournal> notices = storage::TakeSetAsideJournals();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].file, lesson);
        EXPECT_TRUE(notices[0].damaged);
        EXPECT_EQ(ReadFile(notices[0].kept.empty() ? notices[0].damagedCopy : notices[0].kept),
            d.oldKept ? kept : copy);
        EXPECT_EQ(notices[0].kept.empty(), !d.oldKept);
        EXPECT_EQ(notices[0].interrupted.empty(), !d.newKept);
    }
}

// A journal kept in the state folder is named by device and inode only; a
// new lesson that gets the freed number is still not its file.
TEST_P(SafeSave, AJournalKeptAwayNeverLandsOnANewFileOfTheSameNumber)
{
    const TwoLessons lessons("scratch.slo");
    storage::WriteLessonItems(lesson, lessons.small);
    const auto saveLarge = [&] {
        const testsupport::PermissionsObeyed obeyed;
        storage::WriteLessonItems(lesson, lessons.large);
    };
    ASSERT_EQ(chmod(course.c_str(), 0555), 0); // the course folder takes no journal
    const std::vector<SaveStep> steps = testsupport::StepsOf(saveLarge);
    storage::WriteLessonItems(lesson, lessons.small);
    const int midWrite = static_cast<int>(
        std::find(steps.begin(), steps.end(), SaveStep::InPlaceWritten) - steps.begin());
    ASSERT_TRUE(testsupport::KillSaveAtStep(saveLarge, midWrite));
    ASSERT_TRUE(HoldsJournal(Entries(journals)));

    ASSERT_EQ(chmod(course.c_str(), 0755), 0);
    const ino_t freed = StatOf(lesson).st_ino;
    ASSERT_EQ(unlink(lesson.c_str()), 0);
    const std::string rows = "a;b\r\nc;d\r\ne;f\r\n";
    for (int attempt = 0; attempt < 200 && !testsupport::Exists(lesson); ++attempt) {
        const std::string spare = course + "/spare" + std::to_string(attempt);
        WriteFile(spare, rows);
        if (StatOf(spare).st_ino == freed) {
            ASSERT_EQ(rename(spare.c_str(), lesson.c_str()), 0);
        }
    }
    if (!testsupport::Exists(lesson))
        WriteFile(lesson, rows);
    const bool reused = StatOf(lesson).st_ino == freed;
    EXPECT_EQ(testsupport::ReadLessonItems(lesson).size(), 3u);
    EXPECT_EQ(ReadFile(lesson), rows);
    // On the same number the journal is found, and set aside; on another (a
    // busy file system may hand the number to someone else first) it is not
    // this file's journal at all, and waits untouched.
    EXPECT_EQ(HoldsJournal(Entries(journals)), !reused);
    EXPECT_EQ(SetAsideText(journals, lesson), reused ? lessons.smallBytes : "");
}

// Only a journal of ours is used: one of another owner, one that others may
// write, or a symbolic link is neither applied nor moved.
TEST_P(SafeSave, OnlyOurOwnJournalsAreUsed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a journal to another owner needs root";
    const TwoLessons lessons("scratch.slo");
    const std::string journal = course + "/.1.slo.lexidril-journal";
    const auto saveLarge = [&] { storage::WriteLessonItems(lesson, lessons.large); };
    storage::WriteLessonItems(lesson, lessons.small);
    ASSERT_EQ(link(lesson.c_str(), "linked.slo"), 0);
    const std::vector<SaveStep> steps = testsupport::StepsOf(saveLarge);
    const int midWrite = static_cast<int>(
        std::find(steps.begin(), steps.end(), SaveStep::InPlaceWritten) - steps.begin());

    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"another owner", [&] { ASSERT_EQ(chown(journal.c_str(), 65534, 65534), 0); }},
        {"group may write", [&] { ASSERT_EQ(chmod(journal.c_str(), 0620), 0); }},
        {"others may write", [&] { ASSERT_EQ(chmod(journal.c_str(), 0602), 0); }},
        {"a symbolic link",
            [&] {
                ASSERT_EQ(rename(journal.c_str(), (course + "/real").c_str()), 0);
                ASSERT_EQ(symlink("real", journal.c_str()), 0);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(lesson, lessons.smallBytes);
        ASSERT_TRUE(testsupport::KillSaveAtStep(saveLarge, midWrite));
        c.spoil();
        const std::string torn = ReadFile(lesson);
        const std::vector<std::string> before = Entries(course);
        testsupport::ReadLessonItems(lesson);
        EXPECT_EQ(ReadFile(lesson), torn);
        EXPECT_EQ(Entries(course), before);
        EXPECT_TRUE(storage::TakeSetAsideJournals().empty());
        std::filesystem::remove(journal);
        std::filesystem::remove(course + "/real");
    }
}

// Runs body in a child process that ignores SIGXFSZ, as the program does,
// under a file-size limit; returns the errno of the StorageError it raised,
// 0 for none, or -1 when the child died.
int ErrorInChildUnderSizeLimit(rlim_t limit, const std::function<void()>& body)
{
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &small) != 0)
            _exit(100);
        const std::optional<StorageError> failure = FailureOf(body);
        _exit(failure ? failure->code() : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(SafeSave, AFileSizeLimitFailsTheSaveAndKeepsTheOldBytes)
{
    const TwoLessons lessons("scratch.slo");
    struct Case {
        const char* name;
        bool inPlace;
        rlim_t limit;
    };
    const Case cases[] = {
        {"replaced", false, 1 << 20},
        {"in place, the new bytes past the limit", true, lessons.smallBytes.size() + 4096},
        {"in place, the journal past the limit", true, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage::WriteLessonItems(lesson, lessons.small);
        if (c.inPlace) {
            ASSERT_EQ(link(lesson.c_str(), "linked.slo"), 0);
        }
        const ino_t inode = StatOf(lesson).st_ino;
        EXPECT_EQ(ErrorInChildUnderSizeLimit(c.limit, [&] { storage::WriteLessonItems(lesson, lessons.large); }),
            EFBIG);
        EXPECT_EQ(ReadFile(lesson), lessons.smallBytes);
        EXPECT_EQ(StatOf(lesson).st_ino, inode);
        EXPECT_THAT(Entries(course), ElementsAre("1.slo"));
        std::filesystem::remove("linked.slo");
    }
}

// The attribute that holds a POSIX ACL: the owner rw, user 65534 rw, the
// group r, others r (the layout of the kernel's posix_acl_xattr).
std::string AccessAcl()
{
    struct Entry {
        std::uint16_t tag;
        std::uint16_t perm;
        std::uint32_t id;
    };
    constexpr std::uint32_t kVersion = 2;
    constexpr std::uint32_t kNone = 0xffffffff;
    const Entry entries[] = {{0x01, 6, kNone}, {0x02, 6, 65534}, {0x04, 4, kNone}, {0x10, 6, kNone}, {0x20, 4, kNone}};
    std::string value(reinterpret_cast<const char*>(&kVersion), sizeof kVersion);
    value.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return value;
}

std::optional<std::string> AttributeOf(const std::string& path, const char* name)
{
    std::string value(4096, '\0');
    const ssize_t n = getxattr(path.c_str(), name, value.data(), value.size());
    if (n < 0)
        return std::nullopt;
    value.resize(static_cast<std::size_t>(n));
    return value;
}

// Runs fn on a thread without the capability to set security.* attributes.
template <class F> void WithoutSysAdmin(F&& fn)
{
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        syscall(SYS_capget, &header, data);
        data[0].effective &= ~(1u << CAP_SYS_ADMIN);
        syscall(SYS_capset, &header, data);
        fn();
    }).join();
}

TEST_P(SafeSave, ExtendedAttributesAndAclsStayWithTheLesson)
{
    // The test folder's file system and tmpfs, where both exist.
    std::vector<std::string> folders = {dir / "attributes"};
    ASSERT_EQ(mkdir(folders[0].c_str(), 0777), 0);
    std::string shm = "/dev/shm/lexidril-test-XXXXXX";
    if (mkdtemp(shm.data()))
        folders.push_back(shm);
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        const std::string path = folder + "/1.slo";
        WriteFile(path, oldBytes);
        chmod(path.c_str(), 0644);
        const std::string acl = AccessAcl();
        if (setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0
            || setxattr(path.c_str(), "user.note", "mine", 4, 0) != 0) {
            std::filesystem::remove_all(folder);
            GTEST_SKIP() << folder << " keeps no POSIX ACLs or user attributes (" << strerror(errno) << ")";
        }
        const struct stat before = StatOf(path);

        // We own the lesson: the replacement takes the attributes over,
        // even when we obey permissions.
        testsupport::WithoutRootOverride([&] { storage::WriteLessonItems(path, {{"a", "b"}}); });
        EXPECT_EQ(ReadFile(path), "a;b\r\n");
        EXPECT_NE(StatOf(path).st_ino, before.st_ino);
        EXPECT_EQ(StatOf(path).st_mode, before.st_mode);
        EXPECT_EQ(AttributeOf(path, "system.posix_acl_access"), acl);
        EXPECT_EQ(AttributeOf(path, "user.note"), "mine");

        // An attribute that we may read but not set on a new file: the lesson
        // is written in place and keeps it.
        if (setxattr(path.c_str(), "security.lexidril-test", "x", 1, 0) == 0) {
            const ino_t inode = StatOf(path).st_ino;
            WithoutSysAdmin([&] { storage::WriteLessonItems(path, {{"c", "d"}}); });
            EXPECT_EQ(ReadFile(path), "c;d\r\n");
            EXPECT_EQ(StatOf(path).st_ino, inode);
            EXPECT_EQ(AttributeOf(path, "security.lexidril-test"), "x");
            EXPECT_EQ(AttributeOf(path, "system.posix_acl_access"), acl);
            EXPECT_EQ(Entries(folder), std::vector<std::string>{"1.slo"});
        } else {
            const int error = errno;
            std::filesystem::remove_all(folder);
            GTEST_SKIP() << "cannot set a security.* attribute on " << folder << " (" << strerror(error)
                         << "): the in-place case needs root";
        }
        std::filesystem::remove_all(folder);
    }
}

} // namespace
