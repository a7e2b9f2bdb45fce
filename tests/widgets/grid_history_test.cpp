// SPDX-License-Identifier: GPL-3.0-or-later
// The grid's history and its bound: which steps a push drops, and that
// pasting large blocks again and again keeps the memory within the budget.
#include "widgets/GridHistory.h"
#include "widgets/StringAlignGrid.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using widgets::GridHistory;

// A step that says when it is undone.
class NamedStep final : public GridHistory::Step {
public:
    NamedStep(std::string name, std::size_t bytes, std::vector<std::string>& undone)
        : name_(std::move(name))
        , bytes_(bytes)
        , undone_(undone)
    {
    }
    void redo() override {}
    void undo() override { undone_.push_back(name_); }
    std::size_t bytes() const override { return bytes_; }

private:
    std::string name_;
    std::size_t bytes_;
    std::vector<std::string>& undone_;
};

TEST(GridHistoryTest, APushDropsTheOldestStepsPastTheLimitOrTheBudget)
{
    // A budget of 100 bytes and 3 steps; the steps pushed, by their sizes,
    // against the steps kept, newest first as undo meets them.
    struct Case {
        const char* name;
        std::vector<std::size_t> sizes;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"within both", {10, 20, 30}, {"3", "2", "1"}},
        {"past the step limit", {10, 20, 30, 40}, {"4", "3", "2"}},
        {"past the budget", {60, 50, 10}, {"3", "2"}},
        {"exactly the budget", {40, 50, 10}, {"3", "2", "1"}},
        {"one step larger than the budget is kept alone", {10, 20, 500}, {"3"}},
        {"a large step goes once it is not the newest", {500, 10}, {"2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> undone;
        GridHistory history(100, 3);
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            history.push(std::make_unique<NamedStep>(std::to_string(i + 1), c.sizes[i], undone));
        EXPECT_EQ(history.count(), static_cast<int>(c.kept.size()));
        while (history.canUndo())
            history.undo();
        EXPECT_EQ(undone, c.kept);
    }
}

TEST(GridHistoryTest, APushAfterUndoDropsWhatWasUndone)
{
    std::vector<std::string> undone;
    GridHistory history(100, 3);
    history.push(std::make_unique<NamedStep>("1", 10, undone));
    history.push(std::make_unique<NamedStep>("2", 10, undone));
    history.undo();
    EXPECT_TRUE(history.canRedo());
    history.push(std::make_unique<NamedStep>("3", 10, undone));
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.count(), 2);
    history.undo();
    history.undo();
    EXPECT_EQ(undone, (std::vector<std::string>{"2", "3", "1"}));
}

// Bytes the process holds from the allocator now.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST(GridHistoryTest, PastingAgainAndAgainStaysWithinTheBudget)
{
    // Each paste puts 5,000 rows of two 200-character texts over the same
    // cells: about 4 MB of text, which the step keeps with the 4 MB it
    // replaced. Unbounded, 32 pastes would hold some 250 MB.
    constexpr int kRows = 5000;
    constexpr int kPastes = 32;
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    TStringAlignGrid grid(nullptr, 2, 100);
    const std::size_t start = HeapInUse();
    std::size_t most = 0;
    for (int paste = 0; paste < kPastes; ++paste) {
        // Every paste different, every text its own string, as parsed from
        // a clipboard.
        std::vector<QStringList> block;
        block.reserve(kRows);
        for (int row = 0; row < kRows; ++row)
            block.push_back({QString(200, QChar(u'a' + paste % 26)), QString(200, QChar(u'A' + paste % 26))});
        grid.editCells(0, 1, block);
        block.clear();
        most = std::max(most, HeapInUse() - start);
    }
    // The budget, and the cells the grid shows (4 MB and a map entry each).
    EXPECT_LT(most, GridHistory::kBudget + 16 * kMiB) << most / kMiB << " MiB";
    EXPECT_LT(grid.undoStack()->count(), kPastes);
    EXPECT_LE(grid.undoStack()->bytes(), GridHistory::kBudget);

    // The pastes kept are undone one by one, back to the oldest kept.
    const int kept = grid.undoStack()->count();
    grid.undo();
    EXPECT_EQ(grid.Cell(0, kRows), QString(200, QChar(u'a' + (kPastes - 2) % 26)));
    while (grid.undoStack()->canUndo())
        grid.undo();
    EXPECT_EQ(grid.Cell(1, 1), QString(200, QChar(u'A' + (kPastes - kept - 1) % 26)));
}

} // namespace
