// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/GridHistory.h"

#include <algorithm>
#include <utility>

namespace widgets {

// A step limit below one is raised to one, so even a limit of zero keeps the step just pushed.
GridHistory::GridHistory(std::size_t budget, int stepLimit)
    : budget_(budget)
    , stepLimit_(static_cast<std::size_t>(std::max(stepLimit, 1)))
{
}

GridHistory::~GridHistory() = default;

void GridHistory::push(std::unique_ptr<Step> step)
{
    // The step's redo() runs before the history is touched: if it throws, the history stays as it
    // was and the step is destroyed with the parameter.
    step->redo();
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(index_), steps_.end());
    steps_.push_back(std::move(step));
    // Every step is done now; the oldest go until the rest fit.
    std::size_t keep = 1;
    std::size_t held = steps_.back()->bytes();
    // Sizes are summed from newest to oldest, and the first step that would pass the budget ends
    // the count, even if older steps are smaller; with budget 100 and sizes 30, 50, 40 (oldest
    // first), 40 + 50 fit, adding 30 makes 120, so only the oldest goes.
    while (keep < steps_.size() && keep < stepLimit_) {
        const std::size_t bytes = steps_[steps_.size() - 1 - keep]->bytes();
        if (held + bytes > budget_)
            break;
        held += bytes;
        ++keep;
    }
    steps_.erase(steps_.begin(), steps_.end() - static_cast<std::ptrdiff_t>(keep));
    index_ = steps_.size();
}

void GridHistory::undo()
{
    if (!canUndo())
        return;
    --index_;
    steps_[index_]->undo();
}

void GridHistory::redo()
{
    if (!canRedo())
        return;
    steps_[index_]->redo();
    ++index_;
}

std::size_t GridHistory::bytes() const
{
    // Sizes are asked anew on every call, since a step's size may change as it is undone and
    // redone.
    std::size_t bytes = 0;
    for (const std::unique_ptr<Step>& step : steps_)
        bytes += step->bytes();
    return bytes;
}

void GridHistory::clear()
{
    steps_.clear();
    index_ = 0;
}

} // namespace widgets
