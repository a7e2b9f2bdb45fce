// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The learner's choices for the daily review of each course, kept in the
// user's settings: how many new items a day it brings
// (drill::ChooseDailyReview's newLimit).
#include <string>

namespace desktop {

// The course's new items a day (drill::kDefaultNewItems until set), within
// 0..drill::kMaxNewItems. course: the course box's name (file-system bytes).
int NewItemsPerDay(const std::string& course);
// Keeps count (within 0..drill::kMaxNewItems) for the course.
void SetNewItemsPerDay(const std::string& course, int count);

} // namespace desktop
