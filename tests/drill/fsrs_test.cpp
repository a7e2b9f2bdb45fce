// SPDX-License-Identifier: GPL-3.0-or-later
// The scheduler against the reference implementation, py-fsrs 6.3.2 with its
// default parameters, desired retention 0.9, no fuzz.
#include "drill/Fsrs.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace fsrs = drill::fsrs;

namespace {

struct Step {
    int grade;
    long long gapDays; // whole days since the answer before (ignored for the first)
};

struct Case {
    const char* name;
    std::vector<Step> answers;
    double stability;
    double difficulty;
    int interval;
    double retrievabilityAfter10Days;
};

// Expected values: py-fsrs's Scheduler.review_card for these answers, the
// gaps given as review datetimes that many days apart (computed with the
// reference's formulas, fsrs/scheduler.py).
//  - "reference memory state" is py-fsrs's test_memo_state: Again, Good x5
//    at day offsets 0, 0, 1, 3, 8, 21 give S 53.62691, D 6.3574867 (the
//    figures ts-fsrs and fsrs-rs check too); its closing same-day Good
//    leaves S and moves D to 6.3464.
const std::vector<Case> kCases = {
    {"first Again", {{1, 0}}, 0.212, 6.4133, 1, 0.551845},
    {"first Hard", {{2, 0}}, 1.2931, 5.112171, 1, 0.717870},
    {"first Good", {{3, 0}}, 2.3065, 2.118104, 2, 0.774367},
    {"first Easy", {{4, 0}}, 8.2956, 1.0, 8, 0.886657},
    {"lapse after two Goods", {{3, 0}, {3, 3}, {3, 10}, {1, 30}}, 2.829104, 7.389976, 3, 0.793952},
    {"lapse then Good", {{3, 0}, {3, 3}, {1, 10}, {3, 1}}, 3.689035, 7.380074, 4, 0.818762},
    {"long gap after Good", {{3, 0}, {3, 1000}}, 74.283696, 2.111214, 74, 0.981067},
    {"a year after Again", {{1, 0}, {3, 365}}, 6.115765, 6.402115, 6, 0.862848},
    {"Hard then Easy", {{2, 0}, {4, 2}}, 11.185012, 3.464114, 11, 0.907508},
    {"same day: short-term stability", {{1, 0}, {3, 0}}, 0.246689, 6.402115, 1, 0.564592},
    {"reference memory state", {{1, 0}, {3, 0}, {3, 1}, {3, 3}, {3, 8}, {3, 21}}, 53.626903, 6.357487, 54, 0.974443},
    {"reference memory state, closing same-day Good", {{1, 0}, {3, 0}, {3, 1}, {3, 3}, {3, 8}, {3, 21}, {3, 0}},
        53.626903, 6.346358, 54, 0.974443},
    {"maximum interval", {{4, 0}, {4, 100}, {4, 1000}, {4, 5000}, {4, 20000}, {4, 36500}}, 115247.374539, 1.0, 36500,
        0.999987},
};

} // namespace

TEST(FsrsTest, MatchesTheReferenceImplementation)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fsrs::Memory memory = fsrs::First(c.answers.front().grade);
        for (std::size_t i = 1; i < c.answers.size(); ++i)
            memory = fsrs::Next(memory, c.answers[i].grade, c.answers[i].gapDays);
        EXPECT_NEAR(memory.stability, c.stability, 1e-4 * std::max(1.0, c.stability / 100));
        EXPECT_NEAR(memory.difficulty, c.difficulty, 1e-4);
        EXPECT_EQ(fsrs::IntervalDays(memory.stability), c.interval);
        EXPECT_NEAR(fsrs::Retrievability(memory, 10), c.retrievabilityAfter10Days, 1e-4);
    }
}

// py-fsrs's test_review_card: Good x6, Again x2, Good x5, each answer given
// when the one before fell due (the reference's learning steps are minutes,
// so those gaps are 0 days), shows these intervals in days; the entries of
// the learning steps are 0 there and are not ours to check.
TEST(FsrsTest, ReproducesTheReferenceIntervalHistory)
{
    const std::vector<int> grades = {3, 3, 3, 3, 3, 3, 1, 1, 3, 3, 3, 3, 3};
    const std::vector<int> reference = {0, 2, 11, 46, 163, 498, 0, 0, 2, 4, 7, 12, 21};
    fsrs::Memory memory = fsrs::First(grades[0]);
    for (std::size_t i = 1; i < grades.size(); ++i) {
        memory = fsrs::Next(memory, grades[i], reference[i - 1]);
        if (reference[i] != 0) {
            EXPECT_EQ(fsrs::IntervalDays(memory.stability), reference[i]) << "answer " << i + 1;
        }
    }
}

TEST(FsrsTest, IntervalsRoundHalfToEvenAndStayInRange)
{
    // The stability whose exact interval is x.5 days, as Python's round()
    // takes it: 2.5 -> 2, 3.5 -> 4. At the desired retention of 0.9 the
    // interval equals the stability.
    EXPECT_EQ(fsrs::IntervalDays(2.5), 2);
    EXPECT_EQ(fsrs::IntervalDays(3.5), 4);
    EXPECT_EQ(fsrs::IntervalDays(0.001), 1);
    EXPECT_EQ(fsrs::IntervalDays(1e9), fsrs::kMaximumInterval);
}
