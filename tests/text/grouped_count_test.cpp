// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/QStringPrinting.h"
#include "text/GroupedCount.h"

#include <gtest/gtest.h>

// Digits are grouped in threes from the right. The minus sign stays outside the grouping, so -123
// gets no separator, while -1234 becomes "-1 234".
TEST(GroupedCountTest, ThousandsAreSetApartTheCzechWay)
{
    const struct {
        std::int64_t count;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1 000"},
        {2930, "2 930"},
        {100000, "100 000"},
        {1234567, "1 234 567"},
        {-1234, "-1 234"},
        {-123, "-123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::GroupedCount(c.count), QString::fromUtf8(c.text)) << c.count;
}
