// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The figures of the learning overview ("Přehled učení") of a course: over
// the cards of its lessons, both directions, as of the history's day.
#include "drill/DailyReview.h"
#include "drill/ReviewHistory.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace drill {

struct LessonProgress {
    std::string name;
    storage::LessonKind kind = storage::LessonKind::Words;
    std::int32_t items = 0;
    std::int32_t seen = 0;     // cards (two an item) with an answer
    std::int32_t dueToday = 0; // of them, due today or earlier
    // Mean retrievability of the seen cards today; negative when none is seen.
    double averageRetrievability = -1;
};

struct ProgressOverview {
    static constexpr int kDays = 30;
    // Cards of the course's lessons, each counted once however many lessons
    // hold its item.
    std::int32_t seen = 0;
    std::int32_t dueToday = 0;      // due today or overdue
    std::int32_t dueNextWeek = 0;   // due on one of the next 7 days (not today)
    std::int32_t known = 0;         // stability of 21 days or more
    std::int32_t forgottenWeek = 0; // with a grade 1 in the last 7 days, today included
    // Cards due on each of the next kDays days: [0] today (overdue ones
    // included), [1] tomorrow, ...
    std::array<std::int32_t, kDays> duePerDay{};
    // Every answer of the course's logs on each of the last kDays days, the
    // oldest first, today last.
    std::array<DayAnswers, kDays> answers{};
    std::vector<LessonProgress> lessons;
};

inline constexpr double kKnownStability = 21.0;

ProgressOverview SummariseProgress(const ReviewHistory& history, std::span<const CourseLesson> lessons);

} // namespace drill
