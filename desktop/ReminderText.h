// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the desktop reminder says: the day's work of the courses that have
// some, in one notification.
#include "drill/DayWork.h"

#include <QString>

#include <vector>

namespace desktop {

// A course of the list and what its daily review holds today.
struct CourseWork {
    QString name; // as the course box shows it
    drill::DayWork work;
};

struct ReminderText {
    QString summary; // one line
    QString body;    // plain text, a line a course; empty for one course
    QString course;  // the course a click on the notification opens
};

// "94 na řadě a 10 nových", "1 nová", "3 na řadě": the counts that are not 0.
QString WorkText(const drill::DayWork& work);

// For the courses with work, in list order: with one,
// "Lexidril: dnes 94 na řadě a 10 nových v kurzu Angličtina." and no body;
// with several, the sums "… ve více kurzech." and a body line
// "Angličtina: 94 na řadě" for each. The first of them is the one a click
// opens. Nothing (an empty summary) when no course has work.
ReminderText TextOf(const std::vector<CourseWork>& courses);

} // namespace desktop
