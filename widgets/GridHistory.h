// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The history of a TStringAlignGrid: the user's changes as steps that undo()
// and redo() walk, as a QUndoStack does, but with a bound. The history holds
// at most stepLimit steps and at most budget bytes: a push that passes either
// drops the oldest steps first. The newest step is always kept, so the change
// just made can be undone however large it is.
#include <cstddef>
#include <memory>
#include <vector>

namespace widgets {

class GridHistory {
public:
    class Step {
    public:
        virtual ~Step() = default;
        virtual void redo() = 0;
        virtual void undo() = 0;
        // What the step holds in memory, in bytes; may change as it is
        // undone and redone.
        virtual std::size_t bytes() const = 0;
    };

    static constexpr std::size_t kBudget = std::size_t{64} << 20;
    static constexpr int kStepLimit = 10000;

    explicit GridHistory(std::size_t budget = kBudget, int stepLimit = kStepLimit);
    ~GridHistory();
    GridHistory(const GridHistory&) = delete;
    GridHistory& operator=(const GridHistory&) = delete;

    // Runs the step's redo(), drops the steps that were undone, adds the
    // step, and then drops the oldest steps while the bound is passed.
    void push(std::unique_ptr<Step> step);
    // Undoes the last step done, or redoes the first one undone; nothing
    // when there is none.
    void undo();
    void redo();
    bool canUndo() const { return index_ > 0; }
    bool canRedo() const { return index_ < steps_.size(); }
    // Steps held, and steps done of them.
    int count() const { return static_cast<int>(steps_.size()); }
    int index() const { return static_cast<int>(index_); }
    // What the steps hold now.
    std::size_t bytes() const;
    void clear();

private:
    std::size_t budget_;
    std::size_t stepLimit_;
    std::vector<std::unique_ptr<Step>> steps_;
    std::size_t index_ = 0; // steps_[0 .. index_) are done
};

} // namespace widgets
