// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/DrillSession.h"
#include "drill/QuestionPool.h"
#include "DrillCourse.h"
#include "storage/StorageError.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

using drill::Direction;
using drill::DrillSession;
using drill::PoolOptions;
using drill::PoolRow;
using drill::QuestionPool;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

namespace fs = std::filesystem;

using drilltest::Course;

namespace {

// Collects the English text of rows 1..RowCount in row order; rows are numbered from 1.
std::vector<std::string> EnglishTexts(const QuestionPool& pool)
{
    std::vector<std::string> texts;
    for (std::int32_t r = 1; r <= pool.RowCount(); ++r)
        texts.emplace_back(pool.Row(r).english);
    return texts;
}

// After BuildPool and StartRepeatPass: FOrder[0] is the count, FOrder[1..count]
// is a permutation of the rows, FCurrent is 1 and nothing is marked.
void ExpectFreshPass(const QuestionPool& pool)
{
    // A fresh pass covers every row.
    const std::int32_t count = pool.Count();
    EXPECT_EQ(count, pool.RowCount());
    const std::vector<std::int32_t>& order = pool.Order();
    // ASSERT_GE lets the vector be longer; only entries 0..count are checked.
    ASSERT_GE(order.size(), static_cast<std::size_t>(count) + 1);
    // Positions 1..count, once sorted, must equal 1..count: a permutation with no repeats or gaps.
    // For example, order {3, 2, 3, 1} sorts to {1, 2, 3}.
    std::vector<std::int32_t> rows(order.begin() + 1, order.begin() + 1 + count);
    std::sort(rows.begin(), rows.end());
    std::vector<std::int32_t> expected(static_cast<std::size_t>(count));
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(pool.Current(), 1);
    for (std::int32_t r = 1; r <= pool.RowCount(); ++r)
        EXPECT_FALSE(pool.Row(r).marked) << "row " << r;
}

// random is declared before pool, so it is initialized before the pool is constructed from it.
class QuestionPoolTest : public testing::Test {
protected:
    drill::RandomEngine random{20240607};
    QuestionPool pool{random};
    Course course;
};

} // namespace

// --- BuildPool

TEST_F(QuestionPoolTest, OneLessonOfWordsReadsOnlyThatFile)
{
    course.Tagged("2.slo", 1);
    course.Tagged("3.slo", 2);
    course.Tagged("3.fra", 2);
    course.Tagged("4.slo", 1);
    // Range(3, 3, true, false) reads lesson 3 words only, so neither 3.fra nor the neighbouring
    // lessons appear.
    pool.BuildPool(course.Range(3, 3, true, false));
    EXPECT_THAT(EnglishTexts(pool), ElementsAre("3.slo 1", "3.slo 2"));
    EXPECT_EQ(pool.Row(2).czech, "3.slo cz 2");
    ExpectFreshPass(pool);
}

TEST_F(QuestionPoolTest, RangeReadsWordsThenPhrasesForEachNumberSkippingMissingFiles)
{
    course.Tagged("1.slo", 1); // outside the range
    course.Tagged("2.slo", 2);
    course.Tagged("2.fra", 1);
    course.Tagged("3.fra", 1); // 3.slo missing
    course.Tagged("4.slo", 1); // 4.fra missing
    course.Tagged("5.fra", 1); // outside the range
    // For each number the words file comes before the phrases file, and a missing file adds
    // nothing.
    pool.BuildPool(course.Range(2, 4));
    EXPECT_THAT(EnglishTexts(pool), ElementsAre("2.slo 1", "2.slo 2", "2.fra 1", "3.fra 1", "4.slo 1"));
    ExpectFreshPass(pool);

    // Phrases only: both .slo files in the range drop out.
    pool.BuildPool(course.Range(2, 4, false, true));
    EXPECT_THAT(EnglishTexts(pool), ElementsAre("2.fra 1", "3.fra 1"));
}

// The course folder and the lesson names match in any letter case. When "2.Fra" and "2.fra" both
// exist, only the exact name is read, so lesson 2 adds one row.
TEST_F(QuestionPoolTest, LessonsAndTheCourseAreFoundInAnyLetterCase)
{
    course.Tagged("1.SLO", 1);
    course.Tagged("1.fra", 1);
    course.Tagged("2.Fra", 1);
    course.Tagged("2.fra", 1); // the exact name wins over 2.Fra
    PoolOptions options = course.Range(1, 2);
    // Names the course folder in a different letter case; the build must find the existing folder
    // rather than make a new one.
    options.course = fs::path(options.course).parent_path() / "KURZ";
    pool.BuildPool(options);
    EXPECT_THAT(EnglishTexts(pool), ElementsAre("1.SLO 1", "1.fra 1", "2.fra 1"));
    EXPECT_FALSE(fs::exists(options.course)); // no twin folder either
}

// A reversed range reads only its starting lesson, 5; lessons 3 and 4 are skipped.
TEST_F(QuestionPoolTest, RangeFromFiveToThreeReadsLessonFiveOnly)
{
    for (const char* name : {"3.slo", "4.slo", "5.slo", "5.fra"})
        course.Tagged(name, 1);
    pool.BuildPool(course.Range(5, 3));
    EXPECT_THAT(EnglishTexts(pool), ElementsAre("5.slo 1", "5.fra 1"));
}

TEST_F(QuestionPoolTest, EveryLineBecomesOneItem)
{
    // A CRLF line without ";" has an empty Czech side, and a blank line is an empty item. The
    // LF-only last line splits at the semicolons, keeping spaces and dropping the third field.
    course.Lesson("1.slo", "dog;pes\r\nhouse\r\n\r\n a ; b ;c\n");
    pool.BuildPool(course.Range(1, 1));
    ASSERT_EQ(pool.RowCount(), 4);
    const std::vector<std::pair<std::string, std::string>> expected = {{"dog", "pes"}, {"house", ""}, {"", ""},
        {" a ", " b "}};
    for (std::int32_t r = 1; r <= 4; ++r) {
        EXPECT_EQ(pool.Row(r).english, expected[r - 1].first) << "row " << r;
        EXPECT_EQ(pool.Row(r).czech, expected[r - 1].second) << "row " << r;
        EXPECT_FALSE(pool.Row(r).marked) << "row " << r;
    }
}

// Order starts with the count, so one item gives {1, 1}.
TEST_F(QuestionPoolTest, OneItemGivesTheOrderOneOne)
{
    course.Lesson("1.slo", "dog;pes\r\n");
    pool.BuildPool(course.Range(1, 1));
    EXPECT_THAT(pool.Order(), ElementsAre(1, 1));
    EXPECT_EQ(pool.Current(), 1);
    ASSERT_TRUE(pool.CurrentItem());
    EXPECT_EQ(pool.CurrentItem()->english, "dog");
}

TEST_F(QuestionPoolTest, BuildingAgainReplacesThePoolAndStartsAtOne)
{
    course.Tagged("1.slo", 5);
    pool.BuildPool(course.Range(1, 1));
    // A mark and three steps, so the rebuild has state to reset.
    pool.SetMark(2, true);
    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE(pool.StepForward());
    ASSERT_EQ(pool.Current(), 4);
    course.Tagged("1.slo", 3);
    pool.BuildPool(course.Range(1, 1));
    EXPECT_THAT(EnglishTexts(pool), ElementsAre("1.slo 1", "1.slo 2", "1.slo 3"));
    // count + 1 entries: the count itself, then three positions.
    EXPECT_EQ(pool.Order().size(), 4u);
    ExpectFreshPass(pool);
}

// All 70000 rows from the two lessons are kept.
TEST_F(QuestionPoolTest, NoCapOnTheNumberOfItems)
{
    course.Tagged("1.slo", 40000);
    course.Tagged("2.slo", 30000);
    pool.BuildPool(course.Range(1, 2));
    EXPECT_EQ(pool.Count(), 70000);
    ExpectFreshPass(pool);
}

// A missing folder gives an empty pool: Order {0}, position 1 and no current item. The folder is
// not created.
TEST_F(QuestionPoolTest, MissingCourseFolderGivesAnEmptyPoolAndIsNotCreated)
{
    const std::string missing = course.path() + "/nový";
    pool.BuildPool(PoolOptions{missing, 1, 3, true, true});
    EXPECT_FALSE(fs::exists(missing)); // a drill only reads
    EXPECT_THAT(pool.Order(), ElementsAre(0));
    EXPECT_EQ(pool.RowCount(), 0);
    EXPECT_EQ(pool.Current(), 1);
    EXPECT_FALSE(pool.CurrentItem());
}

// An empty course name clears the earlier pool and writes nothing.
TEST_F(QuestionPoolTest, EmptyCourseNameReadsNothingAndCreatesNothing)
{
    course.Tagged("1.slo", 2);
    pool.BuildPool(course.Range(1, 1));
    // Moves into an empty temporary directory so that any file created relative to it would show
    // up.
    testsupport::TempDir cwd(testsupport::TempDir::Chdir::Yes);
    pool.BuildPool(PoolOptions{"", 1, 3, true, true});
    EXPECT_THAT(pool.Order(), ElementsAre(0));
    EXPECT_EQ(pool.RowCount(), 0);
    EXPECT_TRUE(fs::is_empty(cwd.path()));
}

// A lesson that exists but cannot be read makes BuildPool throw StorageError. The session keeps
// its previous order, position, rows, mark, texts and highlight.
TEST_F(QuestionPoolTest, UnreadableLessonRaisesAndLeavesTheDrillAsItWas)
{
    course.Tagged("1.slo", 3);
    DrillSession session(random);
    session.BuildPool(course.Range(1, 1), Direction::English);
    session.RevealOrMark(Direction::English);
    session.NextItem(Direction::English);
    session.RevealOrMark(Direction::English);
    session.RevealOrMark(Direction::English); // marked, yellow

    // before is a reference into the session, so the values are copied into locals before the
    // failing build.
    const QuestionPool& before = session.Pool();
    const std::vector<std::int32_t> order = before.Order();
    const std::vector<std::string> texts = EnglishTexts(before);
    const std::string question = session.Question();
    const std::string answer = session.Answer();

    course.Tagged("2.slo", 2);
    fs::create_directory(course.path() + "/3.slo"); // exists, cannot be read as a file
    course.Tagged("4.slo", 2);
    EXPECT_THROW(session.BuildPool(course.Range(1, 4), Direction::English), storage::StorageError);

    const QuestionPool& after = session.Pool();
    EXPECT_EQ(after.Order(), order);
    // Position 2, from the one NextItem made earlier.
    EXPECT_EQ(after.Current(), 2);
    EXPECT_EQ(EnglishTexts(after), texts);
    EXPECT_TRUE(after.CurrentItem()->marked);
    EXPECT_EQ(session.Question(), question);
    EXPECT_EQ(session.Answer(), answer);
    EXPECT_TRUE(session.AnswerHighlighted());
    EXPECT_TRUE(session.NextEnabled());
    EXPECT_EQ(session.PositionText(), "2");
}

// --- Shuffle, the draw behind ShuffleOrder

TEST_F(QuestionPoolTest, ShuffleFillsOnlyElementsOneToCount)
{
    // Entry 0 and the last entry are sentinels: Shuffle writes only entries 1..count, here a
    // permutation of 1..7.
    std::vector<std::int32_t> order = {7, 0, 0, 0, 0, 0, 0, 0, 99};
    drill::Shuffle(order, 7, random);
    EXPECT_EQ(order[0], 7);
    EXPECT_EQ(order[8], 99);
    EXPECT_THAT(std::vector<std::int32_t>(order.begin() + 1, order.begin() + 8),
        UnorderedElementsAre(1, 2, 3, 4, 5, 6, 7));

    const std::vector<std::int32_t> kept = order;
    // A zero or negative count leaves the vector unchanged.
    drill::Shuffle(order, 0, random);
    drill::Shuffle(order, -4, random);
    EXPECT_EQ(order, kept);

    drill::Shuffle(order, 100000, random); // grows as needed
    // Grown to count + 1 entries; entry 0 is still untouched.
    ASSERT_EQ(order.size(), 100001u);
    EXPECT_EQ(order[0], 7);
    std::vector<std::int32_t> rows(order.begin() + 1, order.end());
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows.front(), 1);
    // Sorted, with no adjacent duplicates and ends 1 and 100000, the entries are exactly
    // 1..100000.
    EXPECT_EQ(std::adjacent_find(rows.begin(), rows.end()), rows.end());
    EXPECT_EQ(rows.back(), 100000);
}

TEST_F(QuestionPoolTest, ShuffleGivesEveryOrderOfFiveEquallyOften)
{
    // 120 orders, 1000 expected each. With 119 degrees of freedom the
    // chi-square statistic stays below 180 (p < 0.0002 by chance); a biased
    // shuffle (for instance swapping with any position) lands in the thousands.
    constexpr int kOrders = 120;
    constexpr int kDraws = 1000 * kOrders;
    std::map<std::vector<std::int32_t>, int> seen;
    // Six entries: the unused entry 0, then five positions.
    std::vector<std::int32_t> order(6);
    for (int i = 0; i < kDraws; ++i) {
        drill::Shuffle(order, 5, random);
        // Only positions 1..5 form the key.
        ++seen[std::vector<std::int32_t>(order.begin() + 1, order.end())];
    }
    // Every one of the 5! = 120 orders must appear.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kOrders));
    const double expected = double(kDraws) / kOrders;
    double chiSquare = 0;
    for (const auto& [order, n] : seen)
        chiSquare += (n - expected) * (n - expected) / expected;
    EXPECT_LT(chiSquare, 180.0);
}

TEST_F(QuestionPoolTest, ShuffleIsTheTextbookFisherYatesAtEverySize)
{
    // The shuffle draws ahead of its swaps; it must still give exactly the
    // permutation of the plain top-down loop, around every edge of its window.
    using Range = std::uniform_int_distribution<std::int32_t>::param_type;
    // The counts straddle 64 and 128, the edges the comment above refers to.
    for (std::int32_t count : {1, 2, 5, 63, 64, 65, 66, 127, 128, 129, 1000, 100000}) {
        // The reference loop and Shuffle are seeded alike, so both read the same stream of draws.
        drill::RandomEngine reference(count);
        std::vector<std::int32_t> expected(static_cast<std::size_t>(count) + 1);
        std::iota(expected.begin() + 1, expected.end(), 1);
        std::uniform_int_distribution<std::int32_t> draw;
        // The textbook loop: for i from count down to 2, swap entry i with a uniform pick from
        // 1..i.
        for (std::int32_t i = count; i > 1; --i)
            std::swap(expected[i], expected[draw(reference, Range(1, i))]);

        random.seed(count);
        // The order starts with one entry, so Shuffle has to grow it.
        std::vector<std::int32_t> order(1, 0);
        drill::Shuffle(order, count, random);
        EXPECT_TRUE(std::equal(order.begin() + 1, order.end(), expected.begin() + 1, expected.end()))
            << "count " << count;
    }
}

// --- StartRepeatPass

TEST_F(QuestionPoolTest, RepeatPassKeepsTheMarkedRowsInPoolOrder)
{
    // Marks rows 5 and then 2. The repeat pass must hold them in pool order, as rows 1 and 2.
    course.Tagged("1.slo", 6);
    pool.BuildPool(course.Range(1, 1));
    pool.SetMark(5, true);
    pool.SetMark(2, true);
    for (int step = 0; step < 5; ++step)
        ASSERT_TRUE(pool.StepForward());
    ASSERT_EQ(pool.Current(), 6);
    // Stepping past the last position starts the repeat pass and still returns true.
    EXPECT_TRUE(pool.StepForward()); // past the last position: the repeat pass
    EXPECT_THAT(EnglishTexts(pool), ElementsAre("1.slo 2", "1.slo 5"));
    EXPECT_EQ(pool.Row(2).czech, "1.slo cz 5");
    EXPECT_EQ(pool.Count(), 2);
    ExpectFreshPass(pool);
}

TEST_F(QuestionPoolTest, RepeatPassWithNothingMarkedEndsTheDrill)
{
    course.Tagged("1.slo", 6);
    pool.BuildPool(course.Range(1, 1));
    // With no mark, StartRepeatPass returns false and empties the pool.
    EXPECT_FALSE(pool.StartRepeatPass());
    EXPECT_THAT(pool.Order(), ElementsAre(0));
    EXPECT_EQ(pool.RowCount(), 0);
    EXPECT_EQ(pool.Current(), 1);
    EXPECT_FALSE(pool.CurrentItem());
    EXPECT_FALSE(pool.StepForward()); // the empty order ends at the first step
    EXPECT_EQ(pool.Current(), 1);
}

// --- Steps

TEST_F(QuestionPoolTest, StepsStayWithinThePassAndKeepTheCount)
{
    // StepBack at position 1 stays there. Forward steps follow the drawn order, and stepping back
    // changes the position only, never the order.
    course.Tagged("1.slo", 3);
    pool.BuildPool(course.Range(1, 1));
    const std::vector<std::int32_t> order = pool.Order();
    pool.StepBack();
    EXPECT_EQ(pool.Current(), 1);
    for (std::int32_t position = 1; position <= 3; ++position) {
        EXPECT_EQ(pool.Current(), position);
        ASSERT_TRUE(pool.CurrentItem());
        EXPECT_EQ(pool.CurrentItem()->english, pool.Row(order[position]).english); // in the drawn order
        if (position < 3) {
            EXPECT_TRUE(pool.StepForward());
        }
    }
    pool.StepBack();
    EXPECT_EQ(pool.Current(), 2);
    EXPECT_EQ(pool.Order(), order);
}

// --- keeping the marked items

namespace {

// Collects the English text of MarkedItems(kind), in the order it returns them.
std::vector<std::string> MarkedEnglish(const QuestionPool& pool, storage::LessonKind kind)
{
    std::vector<std::string> texts;
    for (const storage::Item& item : pool.MarkedItems(kind))
        texts.push_back(item.english);
    return texts;
}

} // namespace

TEST_F(QuestionPoolTest, MarkedItemsKeepTheKindOfTheirLessonAcrossRepeatPasses)
{
    using storage::LessonKind;
    // The .slo rows are checked as Words and the .fra rows as Phrases.
    course.Tagged("1.slo", 3);
    course.Tagged("1.fra", 2);
    course.Tagged("2.slo", 2);
    pool.BuildPool(course.Range(1, 2));
    // Rows 1-3: 1.slo, 4-5: 1.fra, 6-7: 2.slo.
    for (const std::int32_t r : {7, 2, 5, 4, 2})
        pool.SetMark(r, true);
    EXPECT_EQ(pool.MarkedCount(), 4);
    EXPECT_THAT(MarkedEnglish(pool, LessonKind::Words), ElementsAre("1.slo 2", "2.slo 2"));
    EXPECT_THAT(MarkedEnglish(pool, LessonKind::Phrases), ElementsAre("1.fra 1", "1.fra 2"));
    // MarkedItems returns each row's English and Czech texts as a storage::Item.
    EXPECT_EQ(pool.MarkedItems(LessonKind::Phrases)[0], (storage::Item{"1.fra 1", "1.fra cz 1"}));
    pool.SetMark(4, false);
    // Unmarking twice drops the count by one only.
    pool.SetMark(4, false);
    EXPECT_EQ(pool.MarkedCount(), 3);

    ASSERT_TRUE(pool.StartRepeatPass());
    // Starting the pass clears every mark.
    EXPECT_EQ(pool.MarkedCount(), 0);
    EXPECT_TRUE(pool.MarkedItems(LessonKind::Words).empty());
    // Rows now: 1.slo 2, 1.fra 2, 2.slo 2, each with the kind it was read as.
    for (std::int32_t r = 1; r <= 3; ++r)
        pool.SetMark(r, true);
    // Row 2 came from 1.fra and keeps the Phrases kind.
    EXPECT_EQ(pool.Row(2).kind, LessonKind::Phrases);
    EXPECT_TRUE(pool.Row(2).marked);
    EXPECT_THAT(MarkedEnglish(pool, LessonKind::Words), ElementsAre("1.slo 2", "2.slo 2"));
    EXPECT_THAT(MarkedEnglish(pool, LessonKind::Phrases), ElementsAre("1.fra 2"));
}

// The daily review's cards: the first pass asks them as given, each row
// keeps its own direction (or none) and its kind, and repeat passes draw an
// order of their own.
TEST_F(QuestionPoolTest, GivenCardsKeepTheirOrderInTheFirstPassAndTheirDirectionsThroughout)
{
    using storage::LessonKind;
    std::vector<drill::PoolItem> items;
    // Every third item is a phrase. Every fourth has no direction; the rest are English for odd i
    // and Czech for even i.
    for (int i = 1; i <= 40; ++i)
        items.push_back(drill::PoolItem{"e" + std::to_string(i), "c" + std::to_string(i),
            i % 3 == 0 ? LessonKind::Phrases : LessonKind::Words,
            i % 4 == 0 ? std::nullopt : std::optional<Direction>(i % 2 ? Direction::English : Direction::Czech)});
    // Given items skip the shuffle in the first pass: Order is {40, 1, 2, ..., 40}.
    pool.BuildPool(items);
    ExpectFreshPass(pool);
    std::vector<std::int32_t> inOrder(41);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    // Entry 0 holds the count.
    inOrder[0] = 40;
    EXPECT_EQ(pool.Order(), inOrder);

    for (std::int32_t r = 1; r <= 40; ++r)
        pool.SetMark(r, true);
    ASSERT_TRUE(pool.StartRepeatPass());
    ExpectFreshPass(pool);
    // With the fixed seed, the drawn order differs from the given one.
    EXPECT_NE(pool.Order(), inOrder) << "a repeat pass shuffles";
    for (std::int32_t r = 1; r <= 40; ++r) {
        // Every row was marked, so all 40 stay in pool order and row r is still item r - 1.
        const PoolRow row = pool.Row(r);
        EXPECT_EQ(row.direction, items[static_cast<std::size_t>(r - 1)].direction) << r;
        EXPECT_EQ(row.kind, items[static_cast<std::size_t>(r - 1)].kind) << r;
        // AskedAs gives the row's own direction, falling back to the argument when the row has
        // none.
        EXPECT_EQ(row.AskedAs(Direction::Czech), row.direction.value_or(Direction::Czech));
    }
}
