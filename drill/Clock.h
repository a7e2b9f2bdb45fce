// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time the learning progress is reckoned by, injected so that tests set
// it: the current time and the local time zone's offset at any moment.
#include <cstdint>
#include <string>

namespace drill {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 UTC.
    virtual std::int64_t Now() const = 0;
    // Seconds local time is ahead of UTC at that moment.
    virtual std::int64_t UtcOffset(std::int64_t utc) const = 0;
};

// The system's clock and time zone (localtime_r).
const Clock& SystemClock();

// Learning days start at 04:00 local time, so a late evening's answers
// count to that evening's day.
inline constexpr std::int64_t kDayStartSeconds = 4 * 3600;

// The learning day of a moment: the days since 1970-01-01 of the local date
// it falls on, a day starting at 04:00.
std::int64_t LearningDay(std::int64_t utc, std::int64_t utcOffset);
inline std::int64_t LearningDay(const Clock& clock, std::int64_t utc)
{
    return LearningDay(utc, clock.UtcOffset(utc));
}

// A day as the windows write a date: "16. 12. 2026".
std::string DayText(std::int64_t day);

// The hour a learning day starts, as the windows write it: "4:00". Inline,
// for the overview's module, which links no code of the program's.
inline std::string DayStartText()
{
    const std::int64_t minutes = kDayStartSeconds / 60;
    const std::int64_t minute = minutes % 60;
    return std::to_string(minutes / 60) + (minute < 10 ? ":0" : ":") + std::to_string(minute);
}

// When the learning day day comes, said as it is true on the clock's local
// time now: "dnes" for a day that has begun, "dnes od 4:00" for one that
// begins later today (between midnight and the day's start), "zítra" for one
// that begins on the next date, the date (DayText) for any later one.
std::string NextDayText(std::int64_t day, const Clock& clock);

} // namespace drill
