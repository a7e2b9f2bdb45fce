// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memory model that schedules the daily review: FSRS-6, the Free Spaced
// Repetition Scheduler of the open-spaced-repetition project, computed as its
// reference implementation py-fsrs 6.3.2 computes it (fsrs/scheduler.py),
// with that version's default parameters, a desired retention of 0.9, a
// maximum interval of 36,500 days and no fuzz.
//
// Only the memory state is kept here: the reference's learning steps are
// left out (a drill's repeat passes are the short-term practice), so every
// answer schedules whole days, as the reference does once a card has left
// its learning steps, and an answer of grade 1 keeps the card in review with
// an interval from its new stability (the reference with no relearning
// steps). Gaps are whole days.
#include <array>

namespace drill::fsrs {

// The default parameters w0..w20 of py-fsrs 6.3.2 (DEFAULT_PARAMETERS).
inline constexpr std::array<double, 21> kParameters{0.212, 1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,
    1.8722, 0.1666, 0.796, 1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
inline constexpr double kDesiredRetention = 0.9;
inline constexpr int kMaximumInterval = 36500;

// Grades, as the reference's Rating.
inline constexpr int kAgain = 1;
inline constexpr int kHard = 2;
inline constexpr int kGood = 3;
inline constexpr int kEasy = 4;

struct Memory {
    double stability = 0;  // days until the retrievability falls to 0.9
    double difficulty = 0; // 1 to 10
};

// The state after the first answer of a card (grade 1 to 4; others are
// taken as the nearest of them).
Memory First(int grade);
// The state after an answer given elapsedDays whole days after the one
// before (0: the same day, which the reference treats as a short-term
// review).
Memory Next(const Memory& memory, int grade, long long elapsedDays);
// The probability of recalling the card elapsedDays after its last answer
// (a negative gap counts as 0).
double Retrievability(const Memory& memory, long long elapsedDays);
// Days until the next answer is due: the interval at which the
// retrievability falls to the desired retention, rounded half to even as
// Python rounds, and kept within 1..kMaximumInterval.
int IntervalDays(double stability);

} // namespace drill::fsrs
