// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/Clock.h"

#include "storage/ReviewLog.h"

#include <ctime>

namespace drill {

namespace {

class LocalClock final : public Clock {
public:
    std::int64_t Now() const override { return static_cast<std::int64_t>(std::time(nullptr)); }
    std::int64_t UtcOffset(std::int64_t utc) const override
    {
        const auto t = static_cast<std::time_t>(utc);
        std::tm local{};
        // If localtime_r fails, the offset is 0, so days are then reckoned in UTC; tm_gmtoff
        // already includes daylight saving.
        if (::localtime_r(&t, &local) == nullptr)
            return 0;
        return local.tm_gmtoff;
    }
};

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    // Rounds toward minus infinity, where C++ division truncates: FloorDiv(-1, 86400) is -1, not
    // 0, so a moment shifted below zero lands on the previous day.
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

} // namespace

const Clock& SystemClock()
{
    static const LocalClock clock;
    return clock;
}

std::int64_t LearningDay(std::int64_t utc, std::int64_t utcOffset)
{
    // Example: with offset 3600, 03:59 local on day 1 is 86400 + 14340 after the offset; minus
    // 14400 that is 86340, which is day 0.
    return FloorDiv(utc + utcOffset - kDayStartSeconds, 86400);
}

std::string DayText(std::int64_t day)
{
    const storage::CivilDate date = storage::DateOfDay(day);
    return std::to_string(date.day) + ". " + std::to_string(date.month) + ". " + std::to_string(date.year);
}

std::string NextDayText(std::int64_t day, const Clock& clock)
{
    const std::int64_t now = clock.Now();
    const std::int64_t offset = clock.UtcOffset(now);
    // Example: at 02:00 local on date 100, the learning day is still 99; day 100 gives "dnes od
    // 4:00", and 101 gives "zítra".
    if (day <= LearningDay(now, offset))
        return "dnes";
    // The local date, which a learning day's start follows by some hours.
    const std::int64_t date = FloorDiv(now + offset, 86400);
    if (day == date)
        return "dnes od " + DayStartText();
    if (day == date + 1)
        return "zítra";
    return DayText(day);
}

} // namespace drill
