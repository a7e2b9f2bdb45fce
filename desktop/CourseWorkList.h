// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The day's work of every course of the course list in the current folder,
// read without writing a byte: no dir.txt is made where there is none, no
// log is started and no journal of a killed save applied or set aside.
#include "desktop/ReminderText.h"
#include "drill/Clock.h"

#include <vector>

namespace desktop {

// Every course of dir.txt (in its encoding, each name once, in list
// order) with what its daily review holds on the clock's day. A course that
// cannot be read is left out; a list that cannot be read is no course.
// Raises nothing.
std::vector<CourseWork> CountCourses(const drill::Clock& clock);

} // namespace desktop
