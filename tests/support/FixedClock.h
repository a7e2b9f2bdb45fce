// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A clock the test sets, in a time zone of a fixed offset.
#include "drill/Clock.h"

#include <cstdint>

namespace testsupport {

class FixedClock final : public drill::Clock {
public:
    // now: seconds since 1970 UTC; offset: local time ahead of UTC.
    explicit FixedClock(std::int64_t now, std::int64_t offset = 3600)
        : now_(now)
        , offset_(offset)
    {
    }
    std::int64_t Now() const override { return now_; }
    std::int64_t UtcOffset(std::int64_t) const override { return offset_; }
    void Set(std::int64_t now) { now_ = now; }
    void Advance(std::int64_t seconds) { now_ += seconds; }

private:
    std::int64_t now_;
    std::int64_t offset_;
};

// 2026-12-14T10:00:00Z, 11:00 in Prague's winter time.
inline constexpr std::int64_t kMonday = 1797242400;
inline constexpr std::int64_t kDay = 86400;

} // namespace testsupport
