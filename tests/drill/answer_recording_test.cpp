// SPDX-License-Identifier: GPL-3.0-or-later
// What a drill records: the first answer of each item in the first pass.
#include "drill/DrillSession.h"
#include "drill/ReviewHistory.h"
#include "drill/ReviewRecorder.h"
#include "DrillCourse.h"
#include "support/FixedClock.h"
#include "storage/ReviewLog.h"
#include "storage/StorageError.h"
#include "support/KilledSave.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

using drill::Direction;
using drill::DrillSession;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

// Keeps "<english> <grade> <en|cs>" for every answer, and the flushes.
class RecordingSink final : public drill::AnswerSink {
public:
    // Each entry reads "<english> <grade> <en|cs>", with " fra" appended for phrases.
    std::vector<std::string> answers;
    int flushes = 0;
    // The number of next Record calls that throw ENOSPC; a call that throws records nothing.
    int failuresLeft = 0;
    void Record(const drill::Answer& a) override
    {
        if (failuresLeft > 0) {
            --failuresLeft;
            throw storage::StorageError("log", ENOSPC);
        }
        answers.push_back(std::string(a.english) + " " + std::to_string(a.grade)
            + (a.direction == Direction::English ? " en" : " cs")
            + (a.kind == storage::LessonKind::Phrases ? " fra" : ""));
    }
    void Flush() override { ++flushes; }
};

class AnswerRecordingTest : public testing::Test {
protected:
    // A fixed seed keeps the order of items the same on every run. It is declared before session,
    // which holds a reference to it.
    drill::RandomEngine random{7};
    DrillSession session{random};
    drilltest::Course course;
    RecordingSink sink;

    // The sink is set before BuildPool, so every answer of the drill reaches it. The pool is
    // lesson 1 only, holding items lines of the tagged file.
    void Start(int items)
    {
        course.Tagged("1.slo", items);
        session.SetAnswerSink(&sink);
        session.BuildPool(course.Range(1, 1), Direction::English);
    }
    // The current item's speech text; the English text recorded for it.
    std::string Shown() const { return std::string(session.SpeechText()); }
    // RevealOrMark reveals an unrevealed item; on a revealed one it toggles the mark, so Mark is
    // the same call.
    void Reveal(Direction direction = Direction::English) { session.RevealOrMark(direction); }
    void Mark() { session.RevealOrMark(Direction::English); }
    bool Next() { return session.NextItem(Direction::English); }
};

} // namespace

// Revealed and left unmarked records 3, marked records 1, and the direction is the one given at
// reveal. Item 3 is marked twice, which unmarks it, so it records "3 cs".
TEST_F(AnswerRecordingTest, FirstPassAnswersAreRecordedWithTheirGrades)
{
    Start(3);
    std::vector<std::string> expected;
    // Item 1 remembered; item 2 marked; item 3 marked and unmarked again.
    expected.push_back(Shown() + " 3 en");
    Reveal();
    Next();
    expected.push_back(Shown() + " 1 en");
    Reveal();
    Mark();
    // Item 2 is still open while the drill stays on it; its answer comes only when Next leaves it.
    EXPECT_THAT(sink.answers, ElementsAre(expected[0]));
    Next();
    expected.push_back(Shown() + " 3 cs");
    Reveal(Direction::Czech);
    Mark();
    Mark();
    EXPECT_EQ(sink.flushes, 0);
    // Next returns false when the first pass ends with an item marked. Only then is the sink
    // flushed, once.
    EXPECT_FALSE(Next()); // the pass ends; item 2 is asked again
    EXPECT_THAT(sink.answers, ElementsAre(expected[0], expected[1], expected[2]));
    EXPECT_EQ(sink.flushes, 1);

    // The repeat pass is practice.
    Reveal();
    Mark();
    Next(); // a second repeat pass
    Reveal();
    // Even when the drill ends here, the sink still holds only the three first-pass answers.
    EXPECT_TRUE(Next());
    EXPECT_EQ(sink.answers.size(), 3u);
}

// A typed answer counts as it was checked; a mark makes it forgotten.
TEST_F(AnswerRecordingTest, TypedAnswersAreGradedByTheirCheck)
{
    Start(4);
    struct Case {
        const char* what;
        int grade;
    };
    // A typed check grades right 3, nearly 2 and wrong 1; a mark after a right answer makes it 1.
    const Case cases[] = {{"right", 3}, {"nearly", 2}, {"wrong", 1}, {"right, then marked", 1}};
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        const std::string czech(session.Pool().CurrentItem()->czech);
        const std::string what = c.what;
        // Dropping the first character is a single edit in a longer text, which the check counts
        // as nearly right; "xyz" shares nothing with the answer.
        const std::string typed = what == "nearly" ? czech.substr(1) : what == "wrong" ? "xyz" : czech;
        expected.push_back(Shown() + " " + std::to_string(c.grade) + " en");
        session.CheckTyped(typed, Direction::English);
        if (what == "right, then marked")
            Mark();
        Next();
    }
    EXPECT_THAT(sink.answers, ElementsAre(expected[0], expected[1], expected[2], expected[3]));
}

// The grades 1 to 4 of a revealed card go to the log as given; a hint
// bounds them to 2, and so does a nearly right typed answer. Grade 1 marks
// the card for the repeat pass, the others leave it unmarked.
TEST_F(AnswerRecordingTest, GradesGivenAreRecordedWithinTheBoundsOfHintsAndTypedAnswers)
{
    struct Case {
        const char* how;
        int given;
        int recorded;
    };
    const Case cases[] = {{"flash", 1, 1}, {"flash", 2, 2}, {"flash", 3, 3}, {"flash", 4, 4}, {"hint", 4, 2},
        {"hint", 1, 1}, {"nearly", 4, 2}, {"right", 4, 4}, {"wrong", 4, 1}};
    const int count = static_cast<int>(std::size(cases));
    Start(count);
    std::vector<std::string> expected;
    int marked = 0;
    for (const Case& c : cases) {
        const std::string how = c.how;
        const std::string czech(session.Pool().CurrentItem()->czech);
        expected.push_back(Shown() + " " + std::to_string(c.recorded) + " en");
        // A hint before the answer caps the grade at 2, so 4 becomes 2 while 1 stays 1.
        if (how.starts_with("hint"))
            session.Hint(Direction::English);
        if (how == "nearly" || how == "right" || how == "wrong")
            session.CheckTyped(how == "nearly" ? czech.substr(1) : how == "wrong" ? "xyz" : czech, Direction::English);
        else
            Reveal();
        // Only cards recorded as 1 are marked: flash 1, hint 1 and wrong, three in all.
        marked += c.recorded == 1 ? 1 : 0;
        // The given grade is applied right after the answer is out; for every case here Grade
        // returns false.
        EXPECT_EQ(session.Grade(c.given, Direction::English), false) << c.how;
    }
    EXPECT_THAT(sink.answers, testing::ElementsAreArray(expected));
    // After the pass, the pool holds the three cards recorded as 1.
    EXPECT_EQ(session.Pool().Count(), marked) << "the repeat pass holds the cards recorded as 1";
    // No answer is out after the last grade, so this Grade is refused.
    EXPECT_FALSE(session.Grade(3, Direction::English)) << "not before the answer is out";
}

TEST_F(AnswerRecordingTest, AnItemCountsOnceAndOnlyWhenRevealed)
{
    Start(4);
    const std::string first = Shown();
    Reveal();
    Mark();
    // Stepping back from a revealed, marked item records nothing yet.
    session.PrevItem(Direction::English); // a step back leaves it open
    EXPECT_THAT(sink.answers, IsEmpty());
    Reveal();
    // Leaving it with Next records it, with grade 1 because it is still marked.
    Next(); // revealed again, still marked: fixed now
    EXPECT_THAT(sink.answers, ElementsAre(first + " 1 en"));
    session.PrevItem(Direction::English);
    Reveal();
    // Unmarking after the record changes nothing: each item is recorded once.
    Mark(); // unmarks, but the answer is recorded already
    Next();
    const std::string second = Shown();
    Reveal();
    Next();
    // The third item is not revealed, so this second Next stays on it.
    Next(); // not revealed: nothing to step past
    const std::string third = Shown();
    EXPECT_NE(third, second);
    // Drill left early: the revealed item counts, the unrevealed do not.
    Reveal();
    // Ending the drill records the revealed third item and flushes once. A second EndDrill adds no
    // answers.
    session.EndDrill();
    EXPECT_THAT(sink.answers, ElementsAre(first + " 1 en", second + " 3 en", third + " 3 en"));
    EXPECT_EQ(sink.flushes, 1);
    session.EndDrill();
    EXPECT_EQ(sink.answers.size(), 3u);
}

TEST_F(AnswerRecordingTest, ANewDrillEndsTheOldOneAndRecordsTheReviewsKind)
{
    Start(2);
    const std::string first = Shown();
    Reveal();
    // Building a new pool ends the old drill, which records its revealed item. The new pool is one
    // phrase in the Czech direction.
    session.BuildPool(std::vector<drill::PoolItem>{{"a dog", "pes", storage::LessonKind::Phrases, std::nullopt}},
        Direction::Czech);
    EXPECT_THAT(sink.answers, ElementsAre(first + " 3 en"));
    session.RevealOrMark(Direction::Czech);
    session.RevealOrMark(Direction::Czech);
    // Revealed then marked, the phrase records grade 1, and the pass ends with it marked.
    EXPECT_FALSE(session.NextItem(Direction::Czech));
    EXPECT_THAT(sink.answers, ElementsAre(first + " 3 en", "a dog 1 cs fra"));
}

TEST_F(AnswerRecordingTest, AFailingSinkIsReportedOncePerDrillAndTheDrillGoesOn)
{
    // The first two answers throw; the third reaches the sink.
    sink.failuresLeft = 2;
    Start(3);
    EXPECT_EQ(session.TakeRecordingFailure(), std::nullopt);
    Reveal();
    Next();
    Reveal();
    Next();
    // Two failures give one report, and taking it clears it.
    const auto failure = session.TakeRecordingFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), ENOSPC);
    EXPECT_EQ(session.TakeRecordingFailure(), std::nullopt);
    // The failures do not stop the drill, which is at item 3.
    EXPECT_EQ(session.PositionText(), "3");
    Reveal();
    Next();
    EXPECT_EQ(sink.answers.size(), 1u); // the disk had room again
    EXPECT_EQ(session.TakeRecordingFailure(), std::nullopt);

    sink.failuresLeft = 1;
    // A new drill may report a failure again.
    session.BuildPool(course.Range(1, 1), Direction::English);
    Reveal();
    Next();
    EXPECT_TRUE(session.TakeRecordingFailure()); // a new drill reports again
}

// The recorder writes the course's log, and replaying it gives the states.
TEST(ReviewRecorderTest, AnswersGoToThisDevicesLogOfTheCourse)
{
    testsupport::TempDir state;
    // Redirects the state folder, where the device id is kept, into a temporary folder.
    testsupport::StateHome home(state.path());
    drilltest::Course course;
    course.Lesson("1.slo", "stork;\xe8\xe1p\r\n");
    testsupport::FixedClock clock(testsupport::kMonday);
    // The clock sets the time written on each log line.
    drill::ReviewRecorder recorder(course.path(), clock);
    drill::RandomEngine random{1};
    DrillSession session(random);
    session.SetAnswerSink(&recorder);
    session.BuildPool(course.Range(1, 1), Direction::Czech);
    session.RevealOrMark(Direction::Czech);
    // A single item answered unmarked ends the drill, and its answer goes to the log.
    EXPECT_TRUE(session.NextItem(Direction::Czech));

    const std::string log = course.path() + "/.lexidril/reviews-" + storage::DeviceId() + ".tsv";
    EXPECT_EQ(recorder.LogPath(), log);
    // Fields are tab-separated: time, kind, direction, grade, English, Czech. The Czech text is
    // written in UTF-8, while the lesson holds the 8-bit bytes.
    EXPECT_EQ(testsupport::ReadFile(log), "2026-12-14T10:00:00Z\tslo\tcs\t3\tstork\t\xc4\x8d\xc3\xa1p\n");
    const auto history = drill::ReviewHistory::Load(course.path(), clock);
    // The replayed history finds the card by its UTF-8 texts.
    EXPECT_NE(history.Find(drill::CardKey(storage::LessonKind::Words, Direction::Czech, "stork", "\xc4\x8d\xc3\xa1p")),
        nullptr);
}

// A pipe or a link where the device id belongs holds no drill up: the
// answers go to the log of an id of this run, and the entry stays as it is.
TEST(ReviewRecorderTest, APipeOrALinkAsTheDeviceIdHoldsNoDrillUp)
{
    // The device id's place is a named pipe in one round and a symbolic link to /dev/zero in the
    // other.
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a named pipe" : "a symbolic link");
        testsupport::TempDir state;
        testsupport::StateHome home(state.path());
        std::filesystem::create_directory(state / "lexidril");
        const std::string place = state / "lexidril/device-id";
        if (pipe) {
            ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0);
        } else {
            ASSERT_EQ(::symlink("/dev/zero", place.c_str()), 0);
        }
        drilltest::Course course;
        course.Lesson("1.slo", "stork;\xe8\xe1p\r\n");
        testsupport::FixedClock clock(testsupport::kMonday);
        drill::ReviewRecorder recorder(course.path(), clock);
        drill::RandomEngine random{1};
        DrillSession session(random);
        session.SetAnswerSink(&recorder);
        session.BuildPool(course.Range(1, 1), Direction::Czech);
        session.RevealOrMark(Direction::Czech);
        // Whatever the recorder prints to stderr is captured and discarded.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(session.NextItem(Direction::Czech));
        testing::internal::GetCapturedStderr();

        EXPECT_FALSE(session.TakeRecordingFailure());
        // The log is named by an id of 16 hexadecimal digits.
        EXPECT_THAT(recorder.LogPath(), testing::MatchesRegex(".*/\\.lexidril/reviews-[0-9a-f]{16}\\.tsv"));
        EXPECT_EQ(testsupport::ReadFile(recorder.LogPath()),
            "2026-12-14T10:00:00Z\tslo\tcs\t3\tstork\t\xc4\x8d\xc3\xa1p\n");
        // symlink_status checks the entry itself, so a link is not followed.
        EXPECT_EQ(std::filesystem::symlink_status(place).type(),
            pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::symlink);
    }
}

TEST(ReviewRecorderTest, AReadOnlyCourseIsReportedOnceAndTheDrillGoesOn)
{
    testsupport::TempDir state;
    testsupport::StateHome home(state.path());
    drilltest::Course course;
    course.Tagged("1.slo", 3);
    ::chmod(course.path().c_str(), 0555);
    testsupport::WithoutRootOverride([&] {
        drill::ReviewRecorder recorder(course.path());
        drill::RandomEngine random{1};
        DrillSession session(random);
        session.SetAnswerSink(&recorder);
        session.BuildPool(course.Range(1, 1), Direction::Czech);
        int reports = 0;
        for (int i = 0; i < 3; ++i) {
            session.RevealOrMark(Direction::Czech);
            // NextItem returns true only after the third answer.
            EXPECT_EQ(session.NextItem(Direction::Czech), i == 2);
            if (const auto failure = session.TakeRecordingFailure()) {
                ++reports;
                EXPECT_EQ(failure->code(), EACCES);
            }
        }
        // Three failing answers give one report, with EACCES.
        EXPECT_EQ(reports, 1);
    });
    ::chmod(course.path().c_str(), 0755);
    // With permissions restored, the folder can be removed; no log folder was created in it.
    EXPECT_FALSE(std::filesystem::exists(course.path() + "/.lexidril"));
}
