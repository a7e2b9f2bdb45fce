// SPDX-License-Identifier: GPL-3.0-or-later
// The daily review's choice: every due card of the course, each asked its
// own way, then the day's new items in lesson order, within the day's limit
// and the backlog rule; and the drill that asks them, recorded.
#include "drill/DailyReview.h"
#include "drill/DrillSession.h"
#include "drill/ReviewHistory.h"
#include "drill/ReviewRecorder.h"
#include "DrillCourse.h"
#include "support/FixedClock.h"
#include "storage/ReviewLog.h"
#include "support/KilledSave.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using drill::Direction;
using drill::ReviewHistory;
using storage::LessonKind;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testsupport::FixedClock;
using testsupport::kDay;
using testsupport::kMonday;

namespace {

std::string Line(std::int64_t time, int grade, const std::string& english, const std::string& kind = "slo",
    const std::string& direction = "cs")
{
    return storage::FormatReviewLine(
        {time, kind == "slo" ? LessonKind::Words : LessonKind::Phrases, direction == "en", grade, english, "cz"});
}

// "dog cs" for a word asked in Czech, "a dog en fra" for a phrase asked in English.
std::vector<std::string> Cards(const drill::ReviewChoice& choice)
{
    std::vector<std::string> cards;
    for (const drill::PoolItem& item : choice.items)
        cards.push_back(item.english + (item.direction == Direction::English ? " en" : " cs")
            + (item.kind == LessonKind::Phrases ? " fra" : ""));
    return cards;
}

class DailyReviewTest : public testing::Test {
protected:
    drilltest::Course course;
    testsupport::TempDir state;
    testsupport::StateHome home{state.path()};

    void Log(const std::string& lines) const
    {
        std::filesystem::create_directories(course.path() + "/.lexidril");
        testsupport::WriteFile(course.path() + "/.lexidril/reviews-test.tsv", lines);
    }
    // The choice on that moment, with the counts checked against the
    // counting alone.
    drill::ReviewChoice Choose(std::int64_t now, int newLimit = 10, Direction language = Direction::Czech) const
    {
        const ReviewHistory history = ReviewHistory::Load(course.path(), FixedClock(now));
        const auto lessons = storage::ReadCourseLessons(course.path(), true, true).lessons;
        drill::ReviewChoice choice = drill::ChooseDailyReview(history, lessons, history.Today(), newLimit, language);
        const drill::DailyCounts counts = drill::CountDailyReview(history, lessons, history.Today(), newLimit);
        EXPECT_EQ(counts.Asked(), choice.counts.Asked());
        EXPECT_EQ(counts.due, choice.counts.due);
        EXPECT_EQ(counts.newItems, choice.counts.newItems);
        EXPECT_EQ(choice.counts.Asked(), static_cast<std::int32_t>(choice.items.size()));
        return choice;
    }
};

} // namespace

TEST_F(DailyReviewTest, DueCardsOfBothKindsAndDirectionsAreAskedTheirOwnWayTheLeastRetrievableFirst)
{
    course.Lesson("1.slo", "dog;cz\r\ncat;cz\r\ncow;cz\r\n");
    course.Lesson("2.SLO", "dog;cz\r\n");   // the same item as in lesson 1
    course.Lesson("1.fra", "a dog;cz\r\n"); // another kind
    Log(Line(kMonday, 3, "dog") +           // Good: due in 2 days
        Line(kMonday, 1, "cat") +           // Again: due tomorrow, less retrievable on Wednesday
        Line(kMonday, 4, "cow") +           // Easy: due in 8 days
        Line(kMonday, 1, "dog", "slo", "en") + Line(kMonday, 3, "a dog", "fra", "en")
        + Line(kMonday, 3, "a dog", "fra"));

    // No new item left (each has a card), none due on Monday.
    drill::ReviewChoice choice = Choose(kMonday);
    EXPECT_TRUE(choice.items.empty());
    EXPECT_TRUE(choice.anyItem);
    EXPECT_EQ(choice.nextDay, drill::LearningDay(FixedClock(kMonday), kMonday) + 1);

    // Whatever the language chosen: each card as it was asked before.
    for (const Direction language : {Direction::Czech, Direction::English}) {
        choice = Choose(kMonday + 2 * kDay, 10, language);
        EXPECT_THAT(Cards(choice),
            ElementsAre("dog en", "cat cs", "dog cs", "a dog cs fra", "a dog en fra", "cat en", "cow en"))
            << "the cards never asked (cat en, cow en) come last, as new";
    }
}

TEST_F(DailyReviewTest, TheFirstPassOrderAndTheBacklogRule)
{
    // i0..i214, both directions answered on Monday: the even ones forgotten,
    // the odd ones remembered; a month later every card is due, the
    // forgotten ones the least retrievable.
    std::string lesson;
    const auto answered = [](int from, int to, int step, int grade) {
        std::string lines;
        for (int i = from; i < to; i += step)
            lines += Line(kMonday, grade, "i" + std::to_string(i))
                + Line(kMonday, grade, "i" + std::to_string(i), "slo", "en");
        return lines;
    };
    for (int i = 0; i < 215; ++i)
        lesson += "i" + std::to_string(i) + ";cz\r\n";
    course.Lesson("1.slo", lesson);
    course.Lesson("2.slo", "new;cz\r\n");
    Log(answered(0, 215, 2, 1) + answered(1, 215, 2, 3));

    // 430 due: the 200 least retrievable, in order; no new item; 230 left.
    drill::ReviewChoice choice = Choose(kMonday + 30 * kDay);
    std::vector<std::string> expected;
    for (int k = 0; k < 200; ++k)
        expected.push_back("i" + std::to_string(k / 2 * 2) + (k % 2 == 0 ? " cs" : " en"));
    EXPECT_THAT(Cards(choice), ElementsAreArray(expected));
    EXPECT_EQ(choice.counts.due, 430);
    EXPECT_EQ(choice.counts.Remaining(), 230);
    EXPECT_EQ(choice.counts.newItems, 0);

    // Fewer left over than the day's limit: the new items come after the
    // due cards, in lesson order.
    Log(answered(0, 102, 1, 3));
    choice = Choose(kMonday + 30 * kDay);
    EXPECT_EQ(choice.counts.due, 204);
    EXPECT_EQ(choice.counts.Remaining(), 4);
    EXPECT_EQ(choice.counts.newItems, 10);
    ASSERT_EQ(choice.items.size(), 220u);
    EXPECT_EQ(Cards(choice)[200], "i102 cs");
    EXPECT_EQ(Cards(choice)[219], "i111 en");
}

TEST_F(DailyReviewTest, NewItemsComeInLessonOrderWordsBeforePhrasesInTheLanguageChosenFirst)
{
    course.Lesson("2.slo", "two;cz\r\n");
    course.Lesson("10.slo", "ten;cz\r\n");
    course.Lesson("1.fra", "one phrase;cz\r\n");
    course.Lesson("1.slo", "one;cz\r\nhalf;cz\r\n");
    // "half" was asked in Czech last week: only its English card is new.
    Log(Line(kMonday - 7 * kDay, 4, "half")); // due tomorrow

    drill::ReviewChoice choice = Choose(kMonday, 4, Direction::English);
    EXPECT_THAT(Cards(choice),
        ElementsAre("one en", "half en", "one phrase en fra", "two en", "one cs", "one phrase cs fra", "two cs"));
    EXPECT_EQ(choice.counts.newItems, 4);
    EXPECT_EQ(choice.counts.newCards, 7);

    // With nothing recorded the review starts with the new items; a limit
    // of 0 brings none.
    Log("");
    EXPECT_EQ(Choose(kMonday, 1).items.size(), 2u);
    choice = Choose(kMonday, 0);
    EXPECT_TRUE(choice.items.empty());
    EXPECT_TRUE(choice.anyItem);
    EXPECT_EQ(choice.nextDay, std::nullopt);
}

// The limit counts every item introduced that day, whatever drill did it,
// and starts afresh on the next learning day (at 04:00).
TEST_F(DailyReviewTest, TheDaysLimitHoldsAcrossItsDrillsAndIsResetTheNextDay)
{
    std::string lesson;
    for (int i = 1; i <= 20; ++i)
        lesson += "w" + std::to_string(i) + ";cz\r\n";
    course.Lesson("1.slo", lesson);
    // A "Test" drill this morning asked w1 to w3 in Czech.
    Log(Line(kMonday - 3600, 3, "w1") + Line(kMonday - 3600, 3, "w2") + Line(kMonday - 3600, 3, "w3"));

    FixedClock clock(kMonday);
    drill::ReviewRecorder recorder(course.path(), clock);
    const auto review = [&](int newLimit) {
        const ReviewHistory history = ReviewHistory::Load(course.path(), clock);
        const drill::ReviewChoice choice = drill::ChooseDailyReview(history,
            storage::ReadCourseLessons(course.path(), true, true).lessons, history.Today(), newLimit, Direction::Czech);
        drill::RandomEngine random{3};
        drill::DrillSession session(random);
        session.SetAnswerSink(&recorder);
        session.BuildPool(choice.items, Direction::English);
        std::vector<std::string> asked;
        bool ended = choice.items.empty();
        while (!ended) {
            asked.push_back(session.Question());
            session.RevealOrMark(Direction::English);
            ended = session.NextItem(Direction::English);
        }
        return asked;
    };

    EXPECT_THAT(review(5), ElementsAre("cz", "cz", "w4", "w5")) << "w4 and w5, Czech asked, then English";
    EXPECT_TRUE(review(5).empty()) << "a second review that day brings nothing new";
    EXPECT_EQ(review(7).size(), 4u) << "a higher limit brings the rest of it";

    // Tomorrow, after 04:00: w1..w3's English cards come first, then w8, w9.
    clock.Set(kMonday + kDay - 8 * 3600);
    EXPECT_TRUE(review(5).empty()) << "03:00 is still Monday";
    clock.Set(kMonday + kDay);
    const ReviewHistory history = ReviewHistory::Load(course.path(), clock);
    const drill::ReviewChoice choice = drill::ChooseDailyReview(history,
        storage::ReadCourseLessons(course.path(), true, true).lessons, history.Today(), 5, Direction::Czech);
    EXPECT_THAT(Cards(choice), ElementsAre("w8 cs", "w9 cs", "w1 en", "w2 en", "w3 en", "w8 en", "w9 en"));
}
