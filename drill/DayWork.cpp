// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/DayWork.h"

#include "storage/LessonList.h"

namespace drill {

DayWork CountDayWork(const ReviewHistory& history, const std::vector<CourseLesson>& lessons)
{
    // Only the count is wanted: no card is taken out for asking.
    DayWork work;
    for (const Direction direction : {Direction::Czech, Direction::English})
        work.due += ChooseReview(history, lessons, direction, 0).due;
    return work;
}

DayWork CountDayWork(const std::string& course, const Clock& clock)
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
    return CountDayWork(history, lessons);
}

} // namespace drill
