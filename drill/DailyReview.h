// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The daily review: which cards of a course are due today, and in which
// order they are asked.
#include "drill/DrillSession.h"
#include "drill/ReviewHistory.h"
#include "storage/LessonList.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace drill {

// One lesson file of a course as read (storage::ReadCourseLessons).
using CourseLesson = storage::CourseLesson;

// The most a review asks at once.
inline constexpr std::size_t kReviewLimit = 200;

struct ReviewChoice {
    // The cards to ask, the least retrievable first (then the longest
    // overdue, then lesson order), at most the limit; each card once, even
    // when several lessons hold its item.
    std::vector<PoolItem> items;
    // How many cards are due today in all (items holds the first of them).
    std::int32_t due = 0;
    // With none due: the first day a card of the choice falls due; empty
    // when no card of the choice has been answered yet.
    std::optional<std::int64_t> nextDay;
};

// The cards of lessons asked in direction that are due on the history's day.
ReviewChoice ChooseReview(const ReviewHistory& history, std::span<const CourseLesson> lessons, Direction direction,
    std::size_t limit = kReviewLimit);

} // namespace drill
