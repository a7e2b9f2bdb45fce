// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/DayWork.h"

#include "storage/LessonList.h"

namespace drill {

DayWork CountDayWork(const ReviewHistory& history, std::span<const CourseLesson> lessons, int newLimit)
{
    // Only the count is wanted: no card's texts are copied.
    const DailyCounts counts = CountDailyReview(history, lessons, history.Today(), newLimit);
    return DayWork{counts.due, counts.newItems};
}

DayWork CountDayWork(const std::string& course, const Clock& clock, int newLimit)
{
    const ReviewHistory history = ReviewHistory::Load(course, clock);
    if (history.Empty())
        return {};
    // As ReadCourseLessons reads them, but by reads that change nothing.
    std::vector<CourseLesson> lessons;
    for (const storage::LessonFile& file : storage::ListLessonFiles(course)) {
        CourseLesson lesson{file.name, file.kind, {}};
        storage::PeekLessonItems(file.path, lesson.items);
        lessons.push_back(std::move(lesson));
    }
    return CountDayWork(history, lessons, newLimit);
}

} // namespace drill
