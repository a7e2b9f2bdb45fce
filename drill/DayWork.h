// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the daily review of a course has for today, counted without changing
// the course: the desktop reminder asks it of every course, while the
// program may not be running, or be writing the same course.
#include "drill/Clock.h"
#include "drill/DailyReview.h"
#include "drill/ReviewHistory.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace drill {

struct DayWork {
    std::int32_t due = 0;   // cards due today
    std::int32_t fresh = 0; // the day's new items

    bool Any() const { return due > 0 || fresh > 0; }
    friend bool operator==(const DayWork&, const DayWork&) = default;
};

// What "o" asks of the course today: every card due, of both kinds and both
// directions, and the day's new items (newLimit a day, as the review takes
// them). The one place the reminder's count is taken from the review's
// choice.
DayWork CountDayWork(const ReviewHistory& history, std::span<const CourseLesson> lessons, int newLimit);

// The same for the course folder (as FindPath finds it), read from its logs
// and lessons by reads that write nothing (storage::PeekLessonItems): a
// journal of a killed save is neither applied nor set aside. Raises
// StorageError when a lesson that exists cannot be read; a log that cannot
// be read is passed over (ReviewHistory::Load). A course with no answer
// recorded has nothing to remind of: its learner drills by lessons alone.
DayWork CountDayWork(const std::string& course, const Clock& clock, int newLimit);

} // namespace drill
