// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/Fsrs.h"

#include <algorithm>
#include <cmath>

namespace drill::fsrs {

namespace {

// The floor keeps the division by stability in Retrievability and the negative powers of stability
// finite.
constexpr double kStabilityMin = 0.001;
constexpr double kDifficultyMin = 1.0;
constexpr double kDifficultyMax = 10.0;

const auto& w = kParameters;

// The reference's _DECAY and _FACTOR, and the factor of its interval
// formula, computed once.
const double kDecay = -w[20];
// kFactor is chosen so that Retrievability at a gap equal to the stability is exactly 0.9: (1 +
// kFactor) raised to kDecay gives back 0.9.
const double kFactor = std::pow(0.9, 1.0 / kDecay) - 1.0;
// IntervalDays solves Retrievability == kDesiredRetention for the gap; with a desired retention of
// 0.9 this term equals kFactor, so the interval before rounding equals the stability.
const double kRetentionTerm = std::pow(kDesiredRetention, 1.0 / kDecay) - 1.0;
// Factors of the stability formulas that depend on the parameters alone.
const double kRecallScale = std::exp(w[8]);
// ForgetStability divides by this, so the short-term cap after a lapse is the old stability shrunk
// by exp(w17 * w18).
const double kShortTermFloor = std::exp(w[17] * w[18]);

// Out-of-range grades become the nearest valid one: 0 becomes 1, 7 becomes 4.
int Grade(int grade)
{
    return std::clamp(grade, kAgain, kEasy);
}

double ClampStability(double stability)
{
    // NaN from hostile input is not expected (grades are clamped), but a
    // state must never lose its floor.
    return std::isnan(stability) ? kStabilityMin : std::max(stability, kStabilityMin);
}

double ClampDifficulty(double difficulty)
{
    return std::clamp(difficulty, kDifficultyMin, kDifficultyMax);
}

double InitialDifficulty(int grade)
{
    // For grade 1, exp(0) is 1, so the difficulty is w[4] (6.4133); higher grades give lower
    // difficulties.
    return w[4] - std::exp(w[5] * (grade - 1)) + 1.0;
}

// Mean reversion goes towards the (unclamped) initial difficulty of "Easy".
const double kEasyDifficulty = InitialDifficulty(kEasy);

double NextDifficulty(double difficulty, int grade)
{
    // Grade 3 leaves the difficulty alone before reversion, grade 1 raises it and grade 4 lowers
    // it. Scaling by (10 - difficulty) / 9 makes rises shrink as the difficulty nears 10.
    const double delta = -(w[6] * (grade - 3));
    const double damped = difficulty + (10.0 - difficulty) * delta / 9.0;
    // With w[7] at 0.001, the pull towards the easy difficulty is slight.
    return ClampDifficulty(w[7] * kEasyDifficulty + (1.0 - w[7]) * damped);
}

double ShortTermStability(double stability, int grade)
{
    double increase = std::exp(w[17] * (grade - 3 + w[18])) * std::pow(stability, -w[19]);
    // For Good and Easy the factor is at least 1, so a same-day success never lowers stability.
    if (grade >= kGood)
        increase = std::max(increase, 1.0);
    return ClampStability(stability * increase);
}

double ForgetStability(double difficulty, double stability, double retrievability)
{
    const double longTerm = w[11] * std::pow(difficulty, -w[12]) * (std::pow(stability + 1.0, w[13]) - 1.0)
        * std::exp((1.0 - retrievability) * w[14]);
    const double shortTerm = stability / kShortTermFloor;
    // shortTerm is always below the old stability, so a lapse cannot raise it.
    return std::min(longTerm, shortTerm);
}

double RecallStability(double difficulty, double stability, double retrievability, int grade)
{
    // w[15] (below 1) shrinks the gain for Hard, and w[16] (above 1) enlarges it for Easy.
    const double hardPenalty = grade == kHard ? w[15] : 1.0;
    const double easyBonus = grade == kEasy ? w[16] : 1.0;
    return stability
        * (1.0
            + kRecallScale * (11.0 - difficulty) * std::pow(stability, -w[9])
                * (std::exp((1.0 - retrievability) * w[10]) - 1.0) * hardPenalty * easyBonus);
}

} // namespace

Memory First(int grade)
{
    grade = Grade(grade);
    // The first stability is w[grade - 1]; for example, grade 3 gives 2.3065 days.
    return Memory{ClampStability(w[static_cast<std::size_t>(grade - 1)]), ClampDifficulty(InitialDifficulty(grade))};
}

Memory Next(const Memory& memory, int grade, long long elapsedDays)
{
    grade = Grade(grade);
    Memory next;
    // Negative gaps also take the same-day path.
    if (elapsedDays < 1) {
        next.stability = ShortTermStability(memory.stability, grade);
    } else {
        const double r = Retrievability(memory, elapsedDays);
        next.stability = ClampStability(grade == kAgain
                ? ForgetStability(memory.difficulty, memory.stability, r)
                : RecallStability(memory.difficulty, memory.stability, r, grade));
    }
    // The difficulty is updated after the stability, because both stability formulas need the old
    // difficulty.
    next.difficulty = NextDifficulty(memory.difficulty, grade);
    return next;
}

double Retrievability(const Memory& memory, long long elapsedDays)
{
    const double days = static_cast<double>(std::max(0LL, elapsedDays));
    return std::pow(1.0 + kFactor * days / memory.stability, kDecay);
}

int IntervalDays(double stability)
{
    const double interval = (stability / kFactor) * kRetentionTerm;
    // std::nearbyint rounds half to even in the default rounding mode, as
    // Python's round() does.
    const double rounded = std::nearbyint(interval);
    // The negated test also sends NaN to 1.
    if (!(rounded >= 1.0))
        return 1;
    // The cap is tested before the cast, so a huge interval never overflows the int.
    return rounded >= kMaximumInterval ? kMaximumInterval : static_cast<int>(rounded);
}

} // namespace drill::fsrs
