// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A count as Czech writes it, thousands apart: "2 930". Inline, so that the
// overview's module, which links no code of the program's, writes counts as
// the windows do.
#include <QString>

#include <cstdint>

namespace text {

inline QString GroupedCount(std::int64_t count)
{
    QString digits = QString::number(count);
    const qsizetype first = count < 0 ? 1 : 0;
    for (qsizetype at = digits.size() - 3; at > first; at -= 3)
        digits.insert(at, u' ');
    return digits;
}

} // namespace text
