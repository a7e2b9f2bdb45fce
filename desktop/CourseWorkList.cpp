// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/CourseWorkList.h"

#include "desktop/DailySettings.h"

#include "storage/CourseList.h"
#include "storage/StorageError.h"
#include "text/Encoding.h"

#include <QSet>

#include <string>

namespace desktop {

std::vector<CourseWork> CountCourses(const drill::Clock& clock)
{
    std::vector<CourseWork> courses;
    storage::ListEncoding encoding = storage::ListEncoding::Windows1250;
    std::vector<std::string> names;
    try {
        names = storage::PeekCourseList(storage::kCourseListFile, &encoding);
    } catch (const storage::StorageError&) {
        return courses;
    }
    QSet<QString> seen;
    for (const std::string& bytes : names) {
        // Shown and found as the main window's course box shows and finds it.
        const QString name = encoding == storage::ListEncoding::Utf8
            ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
            : text::FromAnsi(bytes);
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        try {
            courses.push_back(
                {name, drill::CountDayWork(text::ToPath(name), clock, NewItemsPerDay(text::ToPath(name)))});
        } catch (const storage::StorageError&) {
            // A lesson being replaced this moment, or unreadable: that course
            // waits for the next reminder.
        }
    }
    return courses;
}

} // namespace desktop
