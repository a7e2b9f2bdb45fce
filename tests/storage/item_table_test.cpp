// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/ItemTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using storage::Item;
using storage::ItemTable;

// The Czech text is split into two literals so the hex escape ends before "esky"; that text is 9
// bytes, and two items are empty in both texts.
const std::vector<Item> kItems = {{"dog", "pes"}, {"", ""}, {"house", ""},
    {"",
        "jen \xe8"
        "esky"},
    {"a b", " c "}};

TEST(ItemTable, HoldsWhatWasAppendedInOrder)
{
    ItemTable table = ItemTable::From(kItems);
    EXPECT_EQ(table, kItems);
    EXPECT_EQ(table.ToItems(), kItems);
    // TextBytes sums both texts of every item: 3+3+5+0+0+9+3+3 = 26.
    EXPECT_EQ(table.TextBytes(), 3u + 3 + 5 + 9 + 3 + 3);

    ItemTable moved = std::move(table);
    EXPECT_EQ(moved, kItems);
    EXPECT_TRUE(table.empty());
    table.Append("x", "y"); // a moved-from table is an empty one
    EXPECT_EQ(table, (std::vector<Item>{{"x", "y"}}));
}

TEST(ItemTable, GrowsWithoutLosingTexts)
{
    ItemTable table;
    std::vector<Item> expected;
    for (int i = 0; i < 20'000; ++i) {
        // The Czech length cycles through 0..6, so every seventh item (i = 0, 7, 14…) has an empty
        // Czech text.
        expected.push_back({"english " + std::to_string(i), std::string(static_cast<std::size_t>(i % 7), '\xe8')});
        table.Append(expected.back().english, expected.back().czech);
    }
    EXPECT_EQ(table, expected);
}

TEST(ItemTable, RetainKeepsTheChosenItemsInOrder)
{
    ItemTable table = ItemTable::From(kItems);
    // The predicate receives each item's index from before the call.
    table.Retain([](std::size_t i) { return i == 0 || i == 3 || i == 4; });
    EXPECT_EQ(table, (std::vector<Item>{kItems[0], kItems[3], kItems[4]}));
    // The removed items' bytes no longer count: 3+3+9+3+3 = 21.
    EXPECT_EQ(table.TextBytes(), 3u + 3 + 9 + 3 + 3);
    table.Append("new", "nov\xfd");
    EXPECT_EQ(table.size(), 4u);
    // Index 3 shows the appended item comes after the three kept ones.
    EXPECT_EQ(table.Czech(3), "nov\xfd");
    table.Retain([](std::size_t) { return false; });
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.TextBytes(), 0u);
}

} // namespace
