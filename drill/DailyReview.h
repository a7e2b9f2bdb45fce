// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The daily review: which cards of a course are due today, which new items
// come after them, and in which order they are asked.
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

// The most due cards a review asks at once.
inline constexpr std::size_t kReviewLimit = 200;
// New items a day unless the learner chose otherwise, and the most a day
// may have.
inline constexpr int kDefaultNewItems = 10;
inline constexpr int kMaxNewItems = 200;

// What the day's review holds. An item is one pair of texts of one kind
// (held by any number of lessons); its two directions are its two cards.
struct DailyCounts {
    std::int32_t due = 0;             // cards due today in all
    std::int32_t dueAsked = 0;        // of them, the ones the review asks (at most kReviewLimit)
    std::int32_t newItems = 0;        // items the review introduces
    std::int32_t newCards = 0;        // their cards not answered yet
    std::int32_t introducedToday = 0; // items whose first answer was today, by any drill

    // Cards the review asks: the "N" of "Opakovat, co je dnes na řadě (N)".
    std::int32_t Asked() const { return dueAsked + newCards; }
    // Due cards left for another day.
    std::int32_t Remaining() const { return due - dueAsked; }
};

struct ReviewChoice {
    // The cards to ask, each with its own direction, in the order of the
    // first pass: the due cards, the least retrievable first (then the
    // longest overdue, then lesson order, Czech asked before English), then
    // the new items' cards in lesson order, first those asked in the
    // language chosen, then those asked the other way.
    std::vector<PoolItem> items;
    DailyCounts counts;
    // With none due: the first day a card falls due; empty when no card of
    // the lessons has been answered yet. Today when cards are due.
    std::optional<std::int64_t> nextDay;
    // The lessons hold at least one item.
    bool anyItem = false;
};

// The day's review, over the history and the course's lessons (both kinds
// alike, in ReadCourseLessons' order), on day (the learning day, as
// history.Today() gives it):
// - every card due on day (both directions), the kReviewLimit least
//   retrievable of them when more are due;
// - then the day's new items: items with a card never answered, in lesson
//   order (by the number the lesson's name starts with, words before
//   phrases, then as listed), up to newLimit items less those introduced on
//   day already (whatever drill introduced them: an item counts once, with
//   both its cards); none while the due cards left for another day are
//   newLimit or more. An item introduced on day is not new again that day.
// language is the language chosen in the main window: new cards are asked
// that way first. Pure: reads nothing but its arguments.
ReviewChoice ChooseDailyReview(const ReviewHistory& history, std::span<const CourseLesson> lessons, std::int64_t day,
    int newLimit, Direction language);

// ChooseDailyReview(...).counts, without copying the cards' texts: what
// "o" asks, for whoever counts it beforehand (the menu, a reminder).
DailyCounts CountDailyReview(const ReviewHistory& history, std::span<const CourseLesson> lessons, std::int64_t day,
    int newLimit);

} // namespace drill
