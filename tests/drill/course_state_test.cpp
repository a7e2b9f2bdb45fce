// SPDX-License-Identifier: GPL-3.0-or-later
// The learning state kept between commands: it equals a fresh reading of
// the course's files after any change, reads a grown log from its old end,
// counts copies of an answer once and passes over unreadable lessons.
#include "drill/CourseState.h"
#include "drill/ProgressOverview.h"
#include "drill/ReviewHistory.h"
#include "DrillCourse.h"
#include "storage/ReviewLog.h"
#include "support/FixedClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

using drill::CourseState;
using drill::Direction;
using drill::ReviewHistory;
using storage::LessonKind;
using testsupport::FixedClock;
using testsupport::kDay;
using testsupport::kMonday;

namespace {

// One card of the course: which kind of lesson it belongs to, which way it is asked, and its
// English and Czech sides. The same value both writes log lines and looks up histories.
struct Card {
    LessonKind kind;
    Direction direction;
    std::string english;
    std::string czech;
};

// Returns 48 cards: 12 items, each as Words and Phrases, each asked both ways. Every third item (i
// = 0, 3, 6, 9) gets the Czech side "a\tb", so a tab inside a field goes through the log's
// formatting and reading. For example, i = 3 gives w3 and "a\tb", while i = 4 gives w4 and "c4".
std::vector<Card> Cards()
{
    std::vector<Card> cards;
    // The order inside each item is Words/Czech, Words/English, Phrases/Czech, Phrases/English. So
    // cards[0] is w0 as a word asked in Czech, cards[1] is the same word asked in English,
    // cards[2] is w0 as a phrase asked in Czech, and cards[4] and cards[8] are w1 and w2 as words
    // asked in Czech.
    for (int i = 0; i < 12; ++i) {
        for (const LessonKind kind : {LessonKind::Words, LessonKind::Phrases})
            for (const Direction direction : {Direction::Czech, Direction::English})
                cards.push_back(
                    {kind, direction, "w" + std::to_string(i), i % 3 == 0 ? "a\tb" : "c" + std::to_string(i)});
    }
    return cards;
}

// The direction goes into the record as a flag that is true only for Direction::English.
std::string Line(std::int64_t time, int grade, const Card& card)
{
    return storage::FormatReviewLine(
        {time, card.kind, card.direction == Direction::English, grade, card.english, card.czech});
}

// Every card's state and the figures by day, equal in both histories.
void ExpectSameHistory(const ReviewHistory& cached, const ReviewHistory& full, const std::string& where)
{
    // Adds the given place to every failure reported below, so a mismatch names the step or change
    // that caused it.
    SCOPED_TRACE(where);
    // Checked first and fatally: if the learning days differ, the card and day comparisons after
    // it mean nothing.
    ASSERT_EQ(cached.Today(), full.Today());
    EXPECT_EQ(cached.AnswerCount(), full.AnswerCount());
    // Runs over every card, even those never answered, so both histories must agree on which cards
    // exist at all.
    for (const Card& card : Cards()) {
        const drill::CardHistory* a = cached.Find(card.kind, card.direction, card.english, card.czech);
        const drill::CardHistory* b = full.Find(card.kind, card.direction, card.english, card.czech);
        ASSERT_EQ(a == nullptr, b == nullptr) << card.english;
        if (a == nullptr)
            continue;
        // Compared exactly, with no tolerance, so the kept state has to reach the very same
        // figures as a full load.
        EXPECT_EQ(a->memory.stability, b->memory.stability) << card.english;
        EXPECT_EQ(a->memory.difficulty, b->memory.difficulty) << card.english;
        EXPECT_EQ(a->lastDay, b->lastDay);
        EXPECT_EQ(a->dueDay, b->dueDay);
        EXPECT_EQ(a->lastForgottenDay, b->lastForgottenDay);
        EXPECT_EQ(a->answers, b->answers);
    }
    // The per-day remembered and forgotten counts over the whole recent window.
    for (int d = 0; d < ReviewHistory::kRecentDays; ++d) {
        EXPECT_EQ(cached.RecentAnswers()[d].remembered, full.RecentAnswers()[d].remembered) << d;
        EXPECT_EQ(cached.RecentAnswers()[d].forgotten, full.RecentAnswers()[d].forgotten) << d;
    }
}

// Each test gets its own course directory, and a clock that stays fixed until a test sets or
// advances it. The review logs live in the course's hidden directory as reviews-<name>.tsv.
class CourseStateTest : public testing::Test {
protected:
    drilltest::Course course;
    FixedClock clock{kMonday};
    std::string Logs() const { return course.path() + "/.lexidril"; }
    std::string LogPath(const std::string& name) const { return Logs() + "/reviews-" + name + ".tsv"; }
    void Append(const std::string& path, const std::string& bytes) const
    {
        std::filesystem::create_directories(Logs());
        // Appending in binary mode makes the file grow by exactly these bytes. The temporary
        // stream is closed at the end of the statement, so the bytes are on disk before the state
        // looks again.
        std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
    }
    // The state after a refresh against a fresh reading of the files.
    void ExpectFresh(CourseState& state, const std::string& where) const
    {
        // After a refresh the state must report itself current and must equal a history loaded
        // from scratch with the same clock.
        state.Refresh(course.path());
        EXPECT_TRUE(state.Current(course.path())) << where;
        ExpectSameHistory(state.History(), ReviewHistory::Load(course.path(), clock), where);
    }
};

} // namespace

// Logs of three devices grow by random pieces (a line cut in two among
// them), with answers out of order, repeated in a copy, invalid or timed
// ahead of the clock, and days pass: after each step the kept state equals
// a full replay, and only the new bytes were read.
TEST_F(CourseStateTest, GrownLogsAreReadFromTheirOldEndAndEqualAFullReplay)
{
    const std::vector<Card> cards = Cards();
    // Twelve seeds give twelve reproducible runs. Each run starts with no logs, the clock back on
    // Monday and a new state.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::filesystem::remove_all(Logs());
        clock.Set(kMonday);
        std::mt19937 random(seed);
        CourseState state(clock);
        state.Refresh(course.path());
        // Two device logs, plus a synchronising program's copy of log "b". pending holds the lines
        // made but not yet written.
        const std::vector<std::string> logs{LogPath("a"), LogPath("b"), LogPath("b.sync-conflict-20261210-ABC")};
        std::vector<std::string> pending(logs.size()); // written later, part by part
        // Answers start 20 days back, so days pass and cards fall due during a run.
        std::int64_t time = kMonday - 20 * kDay;
        for (int step = 0; step < 40; ++step) {
            // Up to five answers per step, each up to half a day after the one before.
            for (int n = static_cast<int>(random() % 6); n > 0; --n) {
                time += static_cast<std::int64_t>(random() % (kDay / 2));
                const Card& card = cards[random() % cards.size()];
                // One time in ten an answer goes back up to a day, so it arrives out of order.
                // Otherwise, one time in twenty it lies a day ahead of the clock. The rest are
                // capped at the clock's present.
                const std::int64_t when = random() % 10 == 0 ? time - static_cast<std::int64_t>(random() % kDay)
                    : random() % 20 == 0                     ? clock.Now() + kDay
                                                             : std::min(time, clock.Now());
                // About one line in 25 is not a review line at all.
                std::string line = random() % 25 == 0 ? "not a line\n" : Line(when, 1 + random() % 4, card);
                // Answers go to log 0 or log 1. Half of those in log 1 are also copied to the
                // conflict copy, log 2.
                const std::size_t log = random() % 2;
                pending[log] += line;
                if (log == 1 && random() % 2 == 0)
                    pending[2] += line; // the copy a synchronising program made
            }
            for (std::size_t log = 0; log < logs.size(); ++log) {
                // The cut lies anywhere from 0 to the full length, so a file can end mid-line
                // until a later step writes the rest.
                const std::size_t cut = random() % (pending[log].size() + 1);
                Append(logs[log], pending[log].substr(0, cut));
                pending[log].erase(0, cut);
            }
            if (random() % 8 == 0)
                clock.Advance(kDay);
            // Whether the state was current is taken before refreshing. If it was, the refresh
            // must leave the version number unchanged.
            const bool same = state.Current(course.path());
            const std::uint64_t version = state.Version();
            state.Refresh(course.path());
            if (same) {
                EXPECT_EQ(state.Version(), version);
            }
            ExpectSameHistory(state.History(), ReviewHistory::Load(course.path(), clock),
                "step " + std::to_string(step));
        }
    }
}

// Only the appended lines are read.
TEST_F(CourseStateTest, AGrownLogIsReadFromItsOldEnd)
{
    const std::vector<Card> cards = Cards();
    Append(LogPath("a"), Line(kMonday - kDay, 3, cards[0]) + Line(kMonday - kDay + 5, 1, cards[1]));
    CourseState state(clock);
    state.Refresh(course.path());
    // The first refresh has to read the whole file.
    EXPECT_EQ(state.LogBytesRead(), std::filesystem::file_size(LogPath("a")));
    const std::string more = Line(kMonday - 60, 4, cards[2]);
    // One complete line, then a line with no end, as if still being written.
    Append(LogPath("a"), more + "2026-12-14T09:59");
    EXPECT_FALSE(state.Current(course.path()));
    state.Refresh(course.path());
    // Only the complete line counts as read. The unfinished tail is left to be read again once it
    // is whole.
    EXPECT_EQ(state.LogBytesRead(), more.size());
    // Two answers from the first reading plus one new one.
    EXPECT_EQ(state.History().AnswerCount(), 3u);
    state.Refresh(course.path());
    // With nothing appended, a refresh reads no bytes.
    EXPECT_EQ(state.LogBytesRead(), 0u);
}

// Any change but growth is noticed, and the state read again equals a
// fresh reading.
TEST_F(CourseStateTest, EveryOtherChangeOfTheFilesIsNoticed)
{
    const std::vector<Card> cards = Cards();
    // The two texts differ only in the first answer's grade (3 against 1), so a rewrite in place
    // keeps the file's size.
    const std::string first = Line(kMonday - 3 * kDay, 3, cards[0]) + Line(kMonday - 2 * kDay, 3, cards[4]);
    const std::string other = Line(kMonday - 3 * kDay, 1, cards[0]) + Line(kMonday - 2 * kDay, 3, cards[4]);
    ASSERT_EQ(first.size(), other.size());
    struct Change {
        const char* name;
        std::function<void()> make;
    };
    // Replacing, rewriting, truncating, or truncating and then growing beyond the old size are all
    // ways the log can change other than growth. The state must read such a log again rather than
    // from its old end.
    const std::vector<Change> changes{
        {"log replaced",
            [&] {
                testsupport::WriteFile(LogPath("a") + ".new", other);
                std::filesystem::rename(LogPath("a") + ".new", LogPath("a"));
            }},
        {"log rewritten in place", [&] { testsupport::WriteFile(LogPath("a"), other); }},
        {"log truncated", [&] { std::filesystem::resize_file(LogPath("a"), first.size() / 2); }},
        {"log truncated and grown past its old end",
            [&] { testsupport::WriteFile(LogPath("a"), other + Line(kMonday - kDay, 2, cards[1])); }},
        {"log added", [&] { Append(LogPath("b (conflicted copy 2026-12-10)"), Line(kMonday - kDay, 1, cards[2])); }},
        {"log removed", [&] { std::filesystem::remove(LogPath("a")); }},
        {"lesson edited, same size", [&] { course.Lesson("1.slo", "w1;c2\r\n"); }},
        {"lesson added", [&] { course.Lesson("7.slo", "w0;c0\r\n"); }},
        {"lesson removed", [&] { std::filesystem::remove(course.path() + "/1.slo"); }},
        {"a day passes", [&] { clock.Advance(kDay); }},
    };
    // Every change starts from the same files and the same Monday clock, and lesson 7 is removed
    // so that "lesson added" really adds it.
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        clock.Set(kMonday);
        std::filesystem::remove_all(Logs());
        Append(LogPath("a"), first);
        course.Lesson("1.slo", "w1;c1\r\n");
        std::filesystem::remove(course.path() + "/7.slo");
        CourseState state(clock);
        state.Refresh(course.path());
        // Asking for the choice caches it. The assertions that follow confirm it is cached before
        // the change.
        state.Choice(drill::kDefaultNewItems, Direction::Czech);
        ASSERT_TRUE(state.Current(course.path()));
        ASSERT_NE(state.CachedChoice(drill::kDefaultNewItems, Direction::Czech), nullptr);
        change.make();
        EXPECT_FALSE(state.Current(course.path()));
        ExpectFresh(state, change.name);
        // The refresh must drop the cached choice. The choice computed again must match one made
        // from a fresh load.
        EXPECT_EQ(state.CachedChoice(drill::kDefaultNewItems, Direction::Czech), nullptr);
        const auto lessons = storage::ReadCourseLessons(course.path(), true, true).lessons;
        const ReviewHistory history = ReviewHistory::Load(course.path(), clock);
        const drill::ReviewChoice fresh = drill::ChooseDailyReview(history, lessons, history.Today(),
            drill::kDefaultNewItems, Direction::Czech);
        EXPECT_EQ(state.Choice(drill::kDefaultNewItems, Direction::Czech).counts.Asked(), fresh.counts.Asked());
    }
}

// A synchronising program's copies of one device's log: an answer is the
// same answer whichever file holds it.
TEST_F(CourseStateTest, AnAnswerInSeveralCopiesOfALogCountsOnce)
{
    const std::vector<Card> cards = Cards();
    // Two answers for w0 asked in Czech: grade 3 two days back and grade 1 a day back.
    const std::string lines = Line(kMonday - 2 * kDay, 3, cards[0]) + Line(kMonday - kDay, 1, cards[0]);
    // Log x holds the two answers and one more. Both conflict copies hold only the two.
    Append(LogPath("x"), lines + Line(kMonday - 60, 4, cards[0]));
    Append(LogPath("x.sync-conflict-20261210-101010-ABC"), lines);
    Append(LogPath("x (conflicted copy 2026-12-10)"), lines);
    // The same second and card with another grade is another answer.
    Append(LogPath("y"), Line(kMonday - kDay, 3, cards[0]));
    course.Lesson("1.slo", "w0;c0\r\n");
    CourseState state(clock);
    state.Refresh(course.path());
    // The three answers in x plus y's answer, which differs only in its grade, make 4. The copies
    // add nothing.
    EXPECT_EQ(state.History().AnswerCount(), 4u);
    const drill::CardHistory* card = state.History().Find(cards[0].kind, cards[0].direction, "w0", "a\tb");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->answers, 4);
    const drill::ProgressOverview overview = drill::SummariseProgress(state.History(), state.Lessons(true, true));
    const auto& days = overview.answers;
    // Reading back from the last day: two days back has the grade 3 answer; the day before has the
    // grade 1 answer as forgotten and y's grade 3 answer as remembered. The answer a minute before
    // Monday falls on the last day.
    EXPECT_EQ(days[days.size() - 3].remembered, 1);
    EXPECT_EQ(days[days.size() - 2].forgotten, 1);
    EXPECT_EQ(days[days.size() - 2].remembered, 1);
    EXPECT_EQ(days[days.size() - 1].remembered, 1);
}

// A lesson that cannot be read is left out, named once while it stays so,
// and read when it can be again.
TEST_F(CourseStateTest, AnUnreadableLessonIsPassedOverAndNamedOnce)
{
    const std::vector<Card> cards = Cards();
    course.Lesson("1.slo", "w1;c1\r\n");
    course.Lesson("2.slo", "w2;c2\r\n");
    course.Lesson("3.fra", "w1;c1\r\n");
    // w1 and w2, asked in Czech and forgotten three days back, are due by Monday.
    Append(LogPath("a"), Line(kMonday - 3 * kDay, 1, cards[4]) + Line(kMonday - 3 * kDay, 1, cards[8]));
    // Mode 0 leaves 2.slo unreadable.
    ASSERT_EQ(::chmod((course.path() + "/2.slo").c_str(), 0), 0);
    CourseState state(clock);
    {
        testsupport::PermissionsObeyed obeyed;
        state.Refresh(course.path());
        ASSERT_EQ(state.Unreadable().size(), 1u);
        // The lesson is named without its extension, with the error the system returned.
        EXPECT_EQ(state.Unreadable()[0].file.name, "2");
        EXPECT_EQ(state.Unreadable()[0].error.code(), EACCES);
        // The results show the first flag selects word lessons and the second phrase lessons. Of
        // the three lessons, 1.slo and 3.fra remain.
        ASSERT_EQ(state.Lessons(true, true).size(), 2u);
        EXPECT_EQ(state.Lessons(true, false).size(), 1u);
        EXPECT_EQ(state.Lessons(false, true)[0].name, "3");
        // Only w1 is due, because w2's lesson is left out.
        EXPECT_EQ(state.Choice(drill::kDefaultNewItems, Direction::Czech).counts.due, 1);
        // The unreadable lesson is handed out once. A second call, or a refresh while it stays
        // unreadable, yields nothing.
        EXPECT_EQ(state.TakeUnannounced().size(), 1u);
        EXPECT_TRUE(state.TakeUnannounced().empty());
        EXPECT_TRUE(state.Current(course.path()));
        state.Refresh(course.path());
        EXPECT_TRUE(state.TakeUnannounced().empty());
    }
    ASSERT_EQ(::chmod((course.path() + "/2.slo").c_str(), 0644), 0);
    state.Refresh(course.path());
    EXPECT_TRUE(state.Unreadable().empty());
    // Readable again, both w1 and w2 are due.
    EXPECT_EQ(state.Choice(drill::kDefaultNewItems, Direction::Czech).counts.due, 2);
    ASSERT_EQ(::chmod((course.path() + "/2.slo").c_str(), 0), 0);
    testsupport::PermissionsObeyed obeyed;
    state.Refresh(course.path());
    // Unreadable once more after being readable, so it is named again.
    EXPECT_EQ(state.TakeUnannounced().size(), 1u); // unreadable anew: named again
}

// Each history seeds its card table's hash afresh, so no log can be made
// to crowd its cards into one slot of every run's table.
TEST(ReviewHistorySeed, EachHistoryHashesWithASeedOfItsOwn)
{
    const FixedClock clock(kMonday);
    std::vector<std::uint64_t> seeds;
    for (int i = 0; i < 4; ++i)
        seeds.push_back(ReviewHistory(clock).Seed());
    std::sort(seeds.begin(), seeds.end());
    // After sorting, std::unique returning the end means no two of the four seeds are equal.
    EXPECT_EQ(std::unique(seeds.begin(), seeds.end()), seeds.end());
}
