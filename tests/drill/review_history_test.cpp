// SPDX-License-Identifier: GPL-3.0-or-later
// The replay of the review logs and the overview's figures.
#include "drill/DailyReview.h"
#include "drill/ProgressOverview.h"
#include "drill/ReviewHistory.h"
#include "DrillCourse.h"
#include "support/FixedClock.h"
#include "storage/ReviewLog.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using drill::Direction;
using drill::ReviewHistory;
using testsupport::FixedClock;
using testsupport::kDay;
using testsupport::kMonday;
using storage::LessonKind;
using testing::ElementsAre;

namespace {

// A log line of a word asked in Czech.
std::string Line(std::int64_t time, int grade, const std::string& english, const std::string& czech = "cz",
    const std::string& kind = "slo", const std::string& direction = "cs")
{
    return storage::FormatReviewLine(
        {time, kind == "slo" ? LessonKind::Words : LessonKind::Phrases, direction == "en", grade, english, czech});
}

// A rename line of a word's English text.
std::string Rename(std::int64_t time, const std::string& from, const std::string& to)
{
    return storage::FormatRenameLine({time, LessonKind::Words, from, "cz", to, "cz"});
}

const drill::CardHistory* Card(const ReviewHistory& history, const std::string& english,
    Direction direction = Direction::Czech, LessonKind kind = LessonKind::Words)
{
    return history.Find(drill::CardKey(kind, direction, english, "cz"));
}

class ReviewHistoryTest : public testing::Test {
protected:
    drilltest::Course course;
    std::string Logs() const { return course.path() + "/.lexidril"; }
    void Log(const std::string& device, const std::string& lines) const
    {
        std::filesystem::create_directories(Logs());
        testsupport::WriteFile(Logs() + "/reviews-" + device + ".tsv", lines);
    }
};

} // namespace

TEST_F(ReviewHistoryTest, LogsOfTwoDevicesAreReplayedInTimeOrder)
{
    // The laptop answered on Monday and Thursday, the desktop on Tuesday:
    // read one file after the other, the Tuesday answer would come last.
    Log("laptop", Line(kMonday, 3, "dog") + Line(kMonday + 3 * kDay, 3, "dog"));
    Log("desktop", Line(kMonday + kDay, 1, "dog") + Line(kMonday + kDay, 3, "cat"));
    Log("notes", "not a log\n");
    testsupport::WriteFile(Logs() + "/other.tsv", Line(kMonday, 1, "cat"));

    const FixedClock clock(kMonday + 10 * kDay);
    const ReviewHistory history = ReviewHistory::Load(course.path(), clock);
    namespace fsrs = drill::fsrs;
    fsrs::Memory dog = fsrs::Next(fsrs::Next(fsrs::First(3), 1, 1), 3, 2);
    const auto* card = Card(history, "dog");
    ASSERT_NE(card, nullptr);
    EXPECT_DOUBLE_EQ(card->memory.stability, dog.stability);
    EXPECT_DOUBLE_EQ(card->memory.difficulty, dog.difficulty);
    EXPECT_EQ(card->answers, 3);
    EXPECT_EQ(card->dueDay, drill::LearningDay(clock, kMonday + 3 * kDay) + fsrs::IntervalDays(dog.stability));
    ASSERT_NE(Card(history, "cat"), nullptr);
    EXPECT_EQ(Card(history, "cat")->answers, 1); // other.tsv is no log
    EXPECT_EQ(history.CardCount(), 2u);
}

// A log in any order (a clock set back, a file edited by hand) replays as
// the same answers in time order: few sorted runs are merged, many sorted.
TEST_F(ReviewHistoryTest, AnswersInAnyOrderReplayInTimeOrder)
{
    std::vector<std::string> lines;
    for (int day = 0; day < 40; ++day)
        lines.push_back(Line(kMonday + day * 5 * kDay, day % 3 == 0 ? 1 : 3, day % 2 ? "dog" : "cat"));
    std::string inOrder;
    for (const std::string& line : lines)
        inOrder += line;
    const FixedClock clock(kMonday + 400 * kDay);
    drilltest::Course sorted;
    std::filesystem::create_directories(sorted.path() + "/.lexidril");
    testsupport::WriteFile(sorted.path() + "/.lexidril/reviews-a.tsv", inOrder);
    const ReviewHistory expected = ReviewHistory::Load(sorted.path(), clock);

    const auto check = [&](const std::string& what, const std::vector<std::string>& order) {
        SCOPED_TRACE(what);
        std::string bytes;
        for (const std::string& line : order)
            bytes += line;
        Log("a", bytes);
        const ReviewHistory history = ReviewHistory::Load(course.path(), clock);
        for (const char* english : {"dog", "cat"}) {
            EXPECT_DOUBLE_EQ(Card(history, english)->memory.stability, Card(expected, english)->memory.stability);
            EXPECT_EQ(Card(history, english)->dueDay, Card(expected, english)->dueDay);
        }
    };
    check("reversed", std::vector<std::string>(lines.rbegin(), lines.rend()));
    std::vector<std::string> halves(lines.begin() + 20, lines.end());
    halves.insert(halves.end(), lines.begin(), lines.begin() + 20);
    check("two runs", halves);
}

// Only the first answer of a learning day (from 04:00 local time) moves the
// state; a card is due on the day its interval ends.
TEST_F(ReviewHistoryTest, OnlyTheFirstAnswerOfADayCounts)
{
    // kMonday is 11:00 local (UTC+1). 02:59 local on Tuesday still belongs
    // to Monday; 04:00 local is Tuesday.
    const std::int64_t tuesday0259 = kMonday + 15 * 3600 + 59 * 60;
    const std::int64_t tuesday0400 = kMonday + 17 * 3600;
    Log("a",
        Line(kMonday, 3, "dog") + Line(kMonday + 60, 1, "dog") + Line(tuesday0259, 1, "dog") + Line(kMonday, 1, "cat")
            + Line(tuesday0400, 3, "cat"));
    const FixedClock clock(kMonday + 20 * kDay);
    const ReviewHistory history = ReviewHistory::Load(course.path(), clock);
    const std::int64_t monday = drill::LearningDay(clock, kMonday);

    namespace fsrs = drill::fsrs;
    const auto* dog = Card(history, "dog");
    EXPECT_DOUBLE_EQ(dog->memory.stability, fsrs::First(3).stability);
    EXPECT_EQ(dog->lastDay, monday);
    EXPECT_EQ(dog->dueDay, monday + 2);
    EXPECT_EQ(dog->answers, 3);
    EXPECT_EQ(dog->lastForgottenDay, monday);
    const auto* cat = Card(history, "cat");
    EXPECT_DOUBLE_EQ(cat->memory.stability, fsrs::Next(fsrs::First(1), 3, 1).stability);
    EXPECT_EQ(cat->lastDay, monday + 1);
}

TEST_F(ReviewHistoryTest, AnswersTimedInTheFutureWaitForTheirTime)
{
    Log("a", Line(kMonday, 3, "dog") + Line(kMonday + 400 * kDay, 1, "dog") + Line(kMonday + 400 * kDay, 1, "cat"));
    const ReviewHistory history = ReviewHistory::Load(course.path(), FixedClock(kMonday + kDay));
    EXPECT_EQ(Card(history, "dog")->answers, 1);
    EXPECT_EQ(Card(history, "cat"), nullptr);
    EXPECT_EQ(history.RecentAnswers().back().remembered + history.RecentAnswers().back().forgotten, 0);
}

// A typo fixed in the editor hands the card on: the new texts go on from
// the old ones' state in both directions, with the same next due day, and
// answers after the fix build on it. The old card keeps its own history (a
// copy of the item in another lesson still has it).
TEST_F(ReviewHistoryTest, ARenameCarriesTheCardsHistoryToItsNewTexts)
{
    const std::string answers = Line(kMonday, 3, "dgo") + Line(kMonday + 60, 1, "dgo", "cz", "slo", "en")
        + Line(kMonday + kDay, 1, "dgo") + Line(kMonday + kDay, 3, "dgo", "cz", "slo", "en");
    const FixedClock clock(kMonday + 3 * kDay);
    Log("a", answers);
    const ReviewHistory unfixed = ReviewHistory::Load(course.path(), clock);
    Log("a", answers + Rename(kMonday + 2 * kDay, "dgo", "dog"));
    const ReviewHistory fixed = ReviewHistory::Load(course.path(), clock);

    for (const Direction direction : {Direction::Czech, Direction::English}) {
        SCOPED_TRACE(direction == Direction::Czech ? "cs" : "en");
        const auto* before = Card(unfixed, "dgo", direction);
        const auto* after = Card(fixed, "dog", direction);
        ASSERT_NE(before, nullptr);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->dueDay, before->dueDay);
        EXPECT_DOUBLE_EQ(after->memory.stability, before->memory.stability);
        EXPECT_DOUBLE_EQ(after->memory.difficulty, before->memory.difficulty);
        EXPECT_EQ(after->answers, 2);
        EXPECT_EQ(after->lastForgottenDay, before->lastForgottenDay);
        EXPECT_EQ(Card(fixed, "dgo", direction)->dueDay, before->dueDay);
        EXPECT_EQ(Card(fixed, "dgo", direction)->answers, 2);
    }
    int counted = 0;
    for (const drill::DayAnswers& day : fixed.RecentAnswers())
        counted += day.remembered + day.forgotten;
    EXPECT_EQ(counted, 4); // a rename is no answer

    // The next answer builds on the state carried over.
    Log("a", answers + Rename(kMonday + 2 * kDay, "dgo", "dog") + Line(kMonday + 2 * kDay + 60, 3, "dog"));
    namespace fsrs = drill::fsrs;
    const fsrs::Memory dog = fsrs::Next(fsrs::Next(fsrs::First(3), 1, 1), 3, 1);
    EXPECT_DOUBLE_EQ(Card(ReviewHistory::Load(course.path(), clock), "dog")->memory.stability, dog.stability);
}

// Renames follow one another in time: a fix of a fix ends at the last texts
// with every answer on the way; a rename of texts never answered, or timed
// after now, carries nothing, and renames alone are no history.
TEST_F(ReviewHistoryTest, RenamesChainInTimeOrder)
{
    Log("a",
        Line(kMonday, 3, "dgo") + Rename(kMonday + kDay, "dgo", "dgoo") + Line(kMonday + 2 * kDay, 3, "dgoo")
            + Rename(kMonday + 3 * kDay, "dgoo", "dog") + Rename(kMonday + 3 * kDay, "cta", "cat")
            + Rename(kMonday + 9 * kDay, "dog", "hound"));
    Log("b", Rename(kMonday + kDay, "cow", "cwo"));
    const FixedClock clock(kMonday + 4 * kDay);
    const ReviewHistory history = ReviewHistory::Load(course.path(), clock);
    namespace fsrs = drill::fsrs;
    const auto* dog = Card(history, "dog");
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dog->answers, 2);
    EXPECT_DOUBLE_EQ(dog->memory.stability, fsrs::Next(fsrs::First(3), 3, 2).stability);
    EXPECT_EQ(dog->lastDay, drill::LearningDay(clock, kMonday + 2 * kDay));
    EXPECT_EQ(Card(history, "cat"), nullptr);
    EXPECT_EQ(Card(history, "hound"), nullptr);

    Log("a", "");
    EXPECT_TRUE(ReviewHistory::Load(course.path(), clock).Empty());
}

// A rename to texts that have a card of their own keeps the card answered on
// the later day; on the same day, the new texts' own. A fix undone thus gets
// its history back with what was answered meanwhile.
TEST_F(ReviewHistoryTest, ARenameToTextsWithTheirOwnCardKeepsTheLaterAnswered)
{
    struct Case {
        const char* what;
        std::string log;
        std::int64_t lastDay; // of "dog" afterwards, from kMonday
        int answers;
    };
    const std::vector<Case> cases = {
        {"the old card answered later", Line(kMonday, 1, "dog") + Line(kMonday + kDay, 3, "dgo"), 1, 1},
        {"the new card answered later", Line(kMonday, 1, "dgo") + Line(kMonday + kDay, 3, "dog"), 1, 1},
        {"both on one day", Line(kMonday, 1, "dog") + Line(kMonday + 60, 3, "dgo") + Line(kMonday + 120, 3, "dgo"), 0,
            1},
        {"a fix undone",
            Line(kMonday, 1, "dog") + Rename(kMonday + kDay, "dog", "dgo") + Line(kMonday + 2 * kDay, 3, "dgo"), 2, 2},
    };
    const FixedClock clock(kMonday + 5 * kDay);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log("a", c.log + Rename(kMonday + 3 * kDay, "dgo", "dog"));
        const ReviewHistory history = ReviewHistory::Load(course.path(), clock);
        const auto* dog = Card(history, "dog");
        ASSERT_NE(dog, nullptr);
        EXPECT_EQ(dog->lastDay, drill::LearningDay(clock, kMonday + c.lastDay * kDay));
        EXPECT_EQ(dog->answers, c.answers);
    }
}

TEST_F(ReviewHistoryTest, TheOverviewCountsCardsOnceAndAnswersByDay)
{
    course.Lesson("1.slo", "dog;cz\r\ncat;cz\r\n");
    course.Lesson("2.slo", "dog;cz\r\nnew;cz\r\n");
    std::string lines;
    // dog, Czech asked: Good on day 0, 3 (stability past 21 after Easy on 3?)
    lines += Line(kMonday, 3, "dog") + Line(kMonday + 2 * kDay, 4, "dog") + Line(kMonday + 2 * kDay + 60, 1, "dog");
    lines += Line(kMonday + 2 * kDay, 1, "cat");
    lines += Line(kMonday - 40 * kDay, 3, "dog", "cz", "slo", "en");
    Log("a", lines);
    const FixedClock clock(kMonday + 4 * kDay);
    const ReviewHistory history = ReviewHistory::Load(course.path(), clock);
    const auto overview = drill::SummariseProgress(history,
        storage::ReadCourseLessons(course.path(), true, true).lessons);

    EXPECT_EQ(overview.seen, 3);
    EXPECT_EQ(overview.dueToday, 2); // cat (Again, two days ago), dog in English (40 days ago)
    EXPECT_EQ(overview.forgottenWeek, 2);
    const auto* dog = Card(history, "dog");
    EXPECT_EQ(overview.known, dog->memory.stability >= 21 ? 1 : 0);
    EXPECT_EQ(overview.dueNextWeek, dog->dueDay - history.Today() <= 7 ? 1 : 0);
    EXPECT_EQ(overview.duePerDay[0], 2);
    // Answers by day: today is day 29; two days ago 1 + 1 forgotten and 1
    // remembered, four days ago 1 remembered; the one of 44 days ago is out.
    EXPECT_EQ(overview.answers[25].remembered, 1);
    EXPECT_EQ(overview.answers[27].remembered, 1);
    EXPECT_EQ(overview.answers[27].forgotten, 2);
    ASSERT_EQ(overview.lessons.size(), 2u);
    EXPECT_EQ(overview.lessons[0].name, "1");
    EXPECT_EQ(overview.lessons[0].items, 2);
    EXPECT_EQ(overview.lessons[0].seen, 3);
    EXPECT_EQ(overview.lessons[0].dueToday, 2);
    EXPECT_EQ(overview.lessons[1].seen, 2);
    EXPECT_LT(overview.lessons[1].averageRetrievability, 1.0);
    EXPECT_GT(overview.lessons[1].averageRetrievability, 0.0);
}

TEST(LearningDayTest, DaysStartAtFourLocalTimeAndPrintAsCzechDates)
{
    // 2026-12-16T02:59 and 03:00 UTC at UTC+1.
    const std::int64_t before = 1797389940;
    EXPECT_EQ(drill::LearningDay(before, 3600) + 1, drill::LearningDay(before + 60, 3600));
    EXPECT_EQ(drill::DayText(drill::LearningDay(before + 60, 3600)), "16. 12. 2026");
    EXPECT_EQ(drill::DayText(drill::LearningDay(before, 3600)), "15. 12. 2026");
    EXPECT_EQ(drill::DayText(0), "1. 1. 1970");
}

// The next review's day, said as it is true on the clock: between midnight
// and 04:00 the learning day of the date has not begun yet.
TEST(LearningDayTest, TheNextDayIsSaidAsTheClockReadsIt)
{
    const std::int64_t monday = drill::LearningDay(FixedClock(kMonday), kMonday); // 14. 12. 2026
    constexpr std::int64_t kHour = 3600;
    const std::int64_t mondayLate = kMonday + 12 * kHour + kHour / 2;   // 23:30 on 14. 12.
    const std::int64_t tuesdayEarly = kMonday + 16 * kHour + kHour / 2; // 03:30 on 15. 12.
    const std::int64_t tuesdayAtFour = kMonday + 17 * kHour;            // 04:00 on 15. 12.
    const struct {
        const char* what;
        std::int64_t now;
        std::int64_t day;
        const char* text;
    } cases[] = {
        {"today's, begun", kMonday, monday, "dnes"},
        {"tomorrow's", kMonday, monday + 1, "zítra"},
        {"tomorrow's, late in the evening", mondayLate, monday + 1, "zítra"},
        {"a later one", kMonday, monday + 2, "16. 12. 2026"},
        {"the date's own, before 4:00", tuesdayEarly, monday + 1, "dnes od 4:00"},
        {"the next date's, before 4:00", tuesdayEarly, monday + 2, "zítra"},
        {"two dates on, before 4:00", tuesdayEarly, monday + 3, "17. 12. 2026"},
        {"the date's own, at 4:00", tuesdayAtFour, monday + 1, "dnes"},
        {"the next date's, at 4:00", tuesdayAtFour, monday + 2, "zítra"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drill::NextDayText(c.day, FixedClock(c.now)), c.text) << c.what;
    EXPECT_EQ(drill::DayStartText(), "4:00");
}
