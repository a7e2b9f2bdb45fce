// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/ReviewLog.h"
#include "storage/StorageError.h"
#include "storage/Windows1250.h"
#include "support/KilledSave.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using storage::LessonKind;
using storage::ReviewLine;
using testing::ElementsAre;

namespace {

using testsupport::TempDir;

// A line read back, with its texts kept.
struct Kept {
    // Seconds since the Unix epoch, as in ReviewLine; the third case of the first test shows 0
    // formatted as the epoch itself.
    std::int64_t time;
    LessonKind kind;
    // True when the English side was asked; the log writes it as "en", and false as "cs".
    bool englishAsked;
    // The reader rejects grades 5 and 33, so every valid line read back here has a grade of at
    // most 4.
    int grade;
    // Held as owned strings, copied in Take, so a Kept stays valid after the ReviewLine handed to
    // the sink is gone.
    std::string english;
    std::string czech;
    // Defaulted equality compares all six fields member by member, which ElementsAre relies on.
    bool operator==(const Kept&) const = default;
};

// gtest prints a mismatching Kept through this, in the field order of a log line.
std::ostream& operator<<(std::ostream& out, const Kept& k)
{
    return out << k.time << " " << (k.kind == LessonKind::Words ? "slo" : "fra") << " "
               << (k.englishAsked ? "en" : "cs") << " " << k.grade << " [" << k.english << "] [" << k.czech << "]";
}

// Records each answer line that ReadReviewLog hands over; it does not override TakeRename.
class Collect final : public storage::ReviewLineSink {
public:
    std::vector<Kept> lines;
    void Take(const ReviewLine& a) override
    {
        lines.push_back(Kept{a.time, a.kind, a.englishAsked, a.grade, std::string(a.english), std::string(a.czech)});
    }
};

// Returns the answer lines of a whole log in file order.
std::vector<Kept> ReadAll(const std::string& path)
{
    Collect collect;
    storage::ReadReviewLog(path, collect);
    return collect.lines;
}

// 2026-12-14T09:30:00Z
constexpr std::int64_t kTime = 1797240600;

} // namespace

TEST(ReviewLogTest, LinesAreWrittenAsDocumentedAndReadBack)
{
    testsupport::TempDir dir;
    const std::string czech = storage::ToUtf8("\xe8\xe1p \xb9\x9a"); // "čáp ąš" in Windows-1250
    // The third answer pins the edge cases: time 0 and both texts empty, which leave two empty
    // trailing fields.
    const std::vector<ReviewLine> answers = {
        {kTime, LessonKind::Words, false, 3, "stork", czech},
        {kTime + 61, LessonKind::Phrases, true, 1, "a\tb\\c\r\nd", "x\\ty"},
        {0, LessonKind::Words, true, 4, "", ""},
    };
    // Each formatted line carries its own LF, so plain concatenation gives a valid log.
    std::string bytes;
    for (const ReviewLine& a : answers)
        bytes += storage::FormatReviewLine(a);
    // Tab, backslash, CR and LF inside a text become two-character escapes, so no text can split a
    // field or a line; the Czech text goes out as UTF-8.
    EXPECT_EQ(bytes,
        "2026-12-14T09:30:00Z\tslo\tcs\t3\tstork\t\xc4\x8d\xc3\xa1p \xc4\x85\xc5\xa1\n"
        "2026-12-14T09:31:01Z\tfra\ten\t1\ta\\tb\\\\c\\r\\nd\tx\\\\ty\n"
        "1970-01-01T00:00:00Z\tslo\ten\t4\t\t\n");
    // Reading these exact bytes back must give the original texts, so the escapes round-trip.
    testsupport::WriteFile(dir / "log.tsv", bytes);
    EXPECT_THAT(ReadAll(dir / "log.tsv"),
        ElementsAre(Kept{kTime, LessonKind::Words, false, 3, "stork", czech},
            Kept{kTime + 61, LessonKind::Phrases, true, 1, "a\tb\\c\r\nd", "x\\ty"},
            Kept{0, LessonKind::Words, true, 4, "", ""}));
}

// Whatever a log holds, the reader keeps the valid complete lines only.
TEST(ReviewLogTest, InvalidTornAndOverlongLinesArePassedOver)
{
    testsupport::TempDir dir;
    const std::string good = "2026-12-14T09:30:00Z\tslo\tcs\t3\tdog\tpes\n";
    const std::vector<std::string> bad = {
        "2026-12-14T09:30:00Z\tslo\tcs\t3\tdog\n",         // five fields
        "2026-12-14T09:30:00Z\tslo\tcs\t3\tdog\tpes\tx\n", // seven
        "2026-12-14T09:30:00Z\tdoc\tcs\t3\tdog\tpes\n",    // kind
        "2026-12-14T09:30:00Z\tslo\tde\t3\tdog\tpes\n",    // direction
        "2026-12-14T09:30:00Z\tslo\tcs\t5\tdog\tpes\n",    // grade
        "2026-12-14T09:30:00Z\tslo\tcs\t33\tdog\tpes\n",   // grade
        "2026-13-14T09:30:00Z\tslo\tcs\t3\tdog\tpes\n",    // month
        "2026-12-14 09:30:00Z\tslo\tcs\t3\tdog\tpes\n",    // time
        "2026-12-14T09:30:00Z\tslo\tcs\t3\tdo\\g\tpes\n",  // escape
        "2026-12-14T09:30:00Z\tslo\tcs\t3\tdog\tpes\\\n",  // escape at the end
        "\n",
        "2026-12-14T09:30:00Z\tslo\tcs\t3\t" + std::string(storage::kMaxReviewLineBytes, 'x') + "\tpes\n",
        std::string("\xff\xfe\x00\x01\n", 5),
    };
    // A good line follows each bad one, so a reader that lost its place after a bad line would
    // drop a good one and the count would fall short.
    std::string bytes;
    for (const std::string& line : bad)
        bytes += line + good;
    // Without its LF this last line counts as torn, so the expected count is exactly one per good
    // line, bad.size().
    bytes += "2026-12-14T09:30:00Z\tslo\tcs\t3\tcat\tko"; // torn: no LF
    testsupport::WriteFile(dir / "log.tsv", bytes);
    EXPECT_EQ(ReadAll(dir / "log.tsv").size(), bad.size());

    // An over-long line at the very start and one cut by the end of a read.
    testsupport::WriteFile(dir / "long.tsv",
        std::string(3 * storage::kMaxReviewLineBytes + 5, 'y') + "\n" + good
            + std::string(300 * 1024 - good.size() * 2 - 3, 'z') + "\n" + good);
    // Both good lines must survive, so after an over-long line the reader has to resume at the
    // next LF.
    EXPECT_EQ(ReadAll(dir / "long.tsv").size(), 2u);
}

TEST(ReviewLogTest, WriterMakesItsFolderAndStartsAfterATornLine)
{
    testsupport::TempDir dir;
    // Only kurz exists; the writer has to create the .lexidril folder inside it.
    const std::string path = dir / "kurz/.lexidril/reviews-a.tsv";
    std::filesystem::create_directory(dir / "kurz");
    {
        storage::ReviewLogWriter writer(path);
        writer.Append(storage::FormatReviewLine({kTime, LessonKind::Words, false, 3, "dog", "pes"}));
        // Sync before the hand-made torn tail is appended, so the first line is on disk first.
        writer.Sync();
    }
    // Another writer was killed in the middle of a line.
    testsupport::WriteFile(path, testsupport::ReadFile(path) + "2026-12-14T09:31:00Z\tslo\tcs\t3\tca");
    // A writer opening a log whose last line lacks its LF must begin on a fresh line; otherwise
    // "cow" would join the torn text into one invalid line.
    storage::ReviewLogWriter writer(path);
    writer.Append(storage::FormatReviewLine({kTime + 120, LessonKind::Words, true, 1, "cow", "kráva"}));
    writer.Sync();
    const auto lines = ReadAll(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].english, "cow");
    // Given the course folder, ReviewLogPaths finds the log inside its .lexidril folder.
    EXPECT_EQ(storage::ReviewLogPaths(dir / "kurz"), std::vector<std::string>{path});
}

TEST(ReviewLogTest, AWriterKilledAtAnyMomentLosesAtMostTheLineItWasWriting)
{
    testsupport::TempDir dir;
    const std::string path = dir / "reviews-a.tsv";
    // Long lines, so that a kill often lands inside one.
    const std::string text(20000, 'w');
    // A floor that only rises: after each round it becomes the count actually read back.
    std::size_t complete = 0; // lines known to be whole in the log
    for (int round = 0; round < 8; ++round) {
        // The child writes one byte per Append that has returned, so the parent knows how many
        // lines are certainly whole.
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child loops until it is killed and never returns into the test code.
        if (child == 0) {
            ::close(pipe[0]);
            storage::ReviewLogWriter writer(path);
            for (std::int64_t i = 0;; ++i) {
                writer.Append(storage::FormatReviewLine({kTime + i, LessonKind::Words, false, 3, text, "c"}));
                const char done = 1;
                // If the report fails, the child exits at once instead of writing on unobserved.
                if (::write(pipe[1], &done, 1) != 1)
                    ::_exit(1);
            }
        }
        ::close(pipe[1]);
        // Killed after a few lines more each round; the kill lands wherever
        // the child is by then.
        int written = 0;
        char done;
        // Waits for 1 line in round 0, 4 in round 1 and 22 in round 7; it stops early if the pipe
        // closes.
        while (written < 1 + round * 3 && ::read(pipe[0], &done, 1) == 1)
            ++written;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipe[0]);
        // The child must have died from the signal; an exit would mean it stopped for some other
        // reason.
        ASSERT_TRUE(WIFSIGNALED(status));

        // Every acknowledged Append returned before the kill, so each of its lines must be whole.
        complete += static_cast<std::size_t>(written);
        {
            // A fresh writer after the kill must begin its line cleanly even when the killed one
            // left a torn tail.
            storage::ReviewLogWriter writer(path);
            writer.Append(storage::FormatReviewLine({kTime, LessonKind::Words, false, 1, "after", "kill"}));
        }
        ++complete;
        const auto lines = ReadAll(path);
        // The line being written may have been cut anywhere, even just
        // before its LF, where it reads as whole.
        ASSERT_GE(lines.size(), complete);
        // Raising the floor to what was read also counts lines that were whole but not yet
        // acknowledged.
        complete = lines.size();
        EXPECT_EQ(lines.back().english, "after");
        // Every line holds one of the two texts, so a torn tail never merged with the next line
        // into a valid one.
        for (const Kept& line : lines)
            ASSERT_TRUE(line.english == text || line.english == "after");
    }
}

TEST(ReviewLogTest, DeviceIdIsMadeOnceAndKept)
{
    testsupport::TempDir dir;
    // Points the state folder at dir for this scope; the id lives in lexidril/device-id there.
    testsupport::StateHome home(dir.path());
    const std::string id = storage::DeviceId();
    EXPECT_THAT(id, testing::MatchesRegex("[0-9a-f]{16}"));
    // The second call returns the stored id rather than making a new one.
    EXPECT_EQ(storage::DeviceId(), id);
    EXPECT_EQ(testsupport::ReadFile(dir / "lexidril/device-id"), id + "\n");
    // A file spoilt by hand is replaced by a new id.
    testsupport::WriteFile(dir / "lexidril/device-id", "../../etc\n");
    // "../../etc" fails the sixteen-hex-digit form, so it is replaced and never used.
    EXPECT_THAT(storage::DeviceId(), testing::MatchesRegex("[0-9a-f]{16}"));
}

// A device id that is no small regular file is neither followed nor waited
// for, and stays as it is: the run takes an id of its own, said once.
TEST(ReviewLogTest, ADeviceIdThatIsNoSmallRegularFileIsLeftAloneForAnIdOfTheRun)
{
    const struct {
        const char* name;
        std::function<void(const std::string& place)> make;
    } cases[] = {
        {"a named pipe", [](const std::string& place) { ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0); }},
        {"a symbolic link to an id",
            [](const std::string& place) {
                // The link's target holds readable text, so the case checks that the link itself
                // is refused rather than followed.
                testsupport::WriteFile(place + "-elsewhere", "abc123\n");
                ASSERT_EQ(::symlink("device-id-elsewhere", place.c_str()), 0);
            }},
        {"a link to a device", [](const std::string& place) { ASSERT_EQ(::symlink("/dev/zero", place.c_str()), 0); }},
        {"a folder", [](const std::string& place) { ASSERT_EQ(::mkdir(place.c_str(), 0700), 0); }},
        {"a large file",
            [](const std::string& place) { testsupport::WriteFile(place, "abc123\n" + std::string(4096, '\n')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        testsupport::StateHome home(dir.path());
        std::filesystem::create_directory(dir / "lexidril");
        const std::string place = dir / "lexidril/device-id";
        c.make(place);
        // symlink_status does not follow links, so the check after the calls compares the type of
        // the entry itself.
        const auto before = std::filesystem::symlink_status(place);
        const std::vector<std::string> entries = testsupport::Entries(dir / "lexidril");

        // Stderr is captured across both calls, so the newline count covers them together: one
        // notice per run.
        testing::internal::CaptureStderr();
        const std::string id = storage::DeviceId();
        // Within the run the same fallback id comes back.
        EXPECT_EQ(storage::DeviceId(), id);
        const std::string notice = testing::internal::GetCapturedStderr();
        EXPECT_THAT(id, testing::MatchesRegex("[0-9a-f]{16}"));
        EXPECT_THAT(notice, testing::StartsWith("lexidril: " + place + " "));
        EXPECT_THAT(notice, testing::HasSubstr(id));
        EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 1);
        EXPECT_EQ(std::filesystem::symlink_status(place).type(), before.type());
        // Nothing is added beside the entry, such as a replacement id file.
        EXPECT_EQ(testsupport::Entries(dir / "lexidril"), entries);
    }
}

// A log and its folder made here are the user's alone, whatever the umask
// lets through; a folder or log that exists keeps its mode.
TEST(ReviewLogTest, ANewLogAndItsFolderAreTheUsersAloneAndOldOnesKeepTheirModes)
{
    testsupport::TempDir dir;
    const auto modeOf = [](const std::string& path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 07777;
    };
    const auto append = [](const std::string& path) {
        storage::ReviewLogWriter writer(path);
        writer.Append(storage::FormatReviewLine({kTime, LessonKind::Words, false, 3, "secret", "tajné"}));
    };
    // With umask 0, any narrowing of the modes must come from the writer itself; the old umask is
    // put back at the end.
    const ::mode_t umask = ::umask(0);
    std::filesystem::create_directory(dir / "kurz");
    ::chmod((dir / "kurz").c_str(), 0755);
    append(dir / "kurz/.lexidril/reviews-a.tsv");
    EXPECT_EQ(modeOf(dir / "kurz/.lexidril"), 0700u);
    EXPECT_EQ(modeOf(dir / "kurz/.lexidril/reviews-a.tsv"), 0600u);

    ::chmod((dir / "kurz/.lexidril").c_str(), 0750);
    ::chmod((dir / "kurz/.lexidril/reviews-a.tsv").c_str(), 0640);
    // After the modes are loosened by hand, appending keeps them; only the new reviews-b log gets
    // 0600.
    append(dir / "kurz/.lexidril/reviews-a.tsv");
    append(dir / "kurz/.lexidril/reviews-b.tsv");
    EXPECT_EQ(modeOf(dir / "kurz/.lexidril"), 0750u);
    EXPECT_EQ(modeOf(dir / "kurz/.lexidril/reviews-a.tsv"), 0640u);
    EXPECT_EQ(modeOf(dir / "kurz/.lexidril/reviews-b.tsv"), 0600u);
    ::umask(umask);
}

TEST(ReviewLogTest, AReadOnlyFolderFailsTheFirstAppend)
{
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir / "kurz");
    ::chmod((dir / "kurz").c_str(), 0555);
    // Makes the writer obey permission bits even under root, so the read-only kurz blocks the
    // creation of .lexidril.
    testsupport::WithoutRootOverride([&] {
        // Constructing the writer does not throw; the failure appears at the first Append.
        storage::ReviewLogWriter writer(dir / "kurz/.lexidril/reviews-a.tsv");
        try {
            writer.Append(storage::FormatReviewLine({kTime, LessonKind::Words, false, 3, "dog", "pes"}));
            ADD_FAILURE() << "no error";
        } catch (const storage::StorageError& error) {
            // The StorageError carries the errno of the failed call.
            EXPECT_EQ(error.code(), EACCES);
        }
    });
    ::chmod((dir / "kurz").c_str(), 0755);
}

// A rename line goes to the sinks that ask for renames, in file order with
// the answers; a sink that only takes answers passes over it, as an older
// program does.
TEST(ReviewLogTest, RenameLinesAreReadByTheirSinkAndPassedOverByAnswerReaders)
{
    testsupport::TempDir dir;
    // The new texts hold a tab, a backslash and an LF, so rename lines are escaped the same way as
    // answers.
    const storage::RenameLine rename{kTime, LessonKind::Phrases, "colur", "barva", "a\tb\\c", "x\ny"};
    const std::string line = storage::FormatRenameLine(rename);
    // Seven fields: time, "ren", kind, old English, old Czech, new English, new Czech.
    EXPECT_EQ(line, "2026-12-14T09:30:00Z\tren\tfra\tcolur\tbarva\ta\\tb\\\\c\tx\\ny\n");
    const std::string answer = "2026-12-14T09:30:00Z\tslo\tcs\t3\tdog\tpes\n";
    testsupport::WriteFile(dir / "log.tsv",
        answer + line + "2026-12-14T09:30:00Z\tren\tdoc\ta\tb\tc\td\n" // kind
            + "2026-12-14T09:30:00Z\tren\tslo\ta\tb\tc\n"              // six fields
            + answer);

    // Collect keeps answers only: the valid rename line and the two malformed ones yield nothing
    // here.
    EXPECT_EQ(ReadAll(dir / "log.tsv").size(), 2u);
    storage::ReviewLine parsed;
    std::string buffer;
    // ParseReviewLine returns false for the rename line, even with its LF stripped.
    EXPECT_FALSE(storage::ParseReviewLine(line.substr(0, line.size() - 1), parsed, buffer));

    class Renames final : public storage::ReviewLineSink {
    public:
        std::vector<std::string> seen;
        void Take(const ReviewLine& a) override { seen.push_back(std::string(a.english)); }
        // Overriding TakeRename is what makes this sink receive renames, with the escapes already
        // undone.
        void TakeRename(const storage::RenameLine& r) override
        {
            seen.push_back(std::to_string(r.time) + (r.kind == LessonKind::Words ? " slo " : " fra ")
                + std::string(r.oldEnglish) + "|" + std::string(r.oldCzech) + "|" + std::string(r.newEnglish) + "|"
                + std::string(r.newCzech));
        }
    } renames;
    storage::ReadReviewLog(dir / "log.tsv", renames);
    // Dog, rename, dog: renames arrive in file order between the answers, and the malformed "ren"
    // lines reach neither method.
    EXPECT_THAT(renames.seen, ElementsAre("dog", std::to_string(kTime) + " fra colur|barva|a\tb\\c|x\ny", "dog"));
}
