#include "drill/DrillSession.h"

namespace drill {

DrillSession::DrillSession(RandomEngine& random)
    : pool_(random)
{
}

void DrillSession::BuildPool(const PoolOptions& options, Direction direction)
{
    pool_.BuildPool(options);
    ShowItem(direction);
}

void DrillSession::ShowItem(Direction direction)
{
    highlighted_ = false;
    FRevealed = 0;
    const std::optional<PoolRow> item = pool_.CurrentItem();
    question_ = item ? (direction == Direction::Czech ? item->czech : item->english) : std::string_view();
    answer_.clear();
    countText_ = std::to_string(pool_.Count());
    positionText_ = std::to_string(pool_.Current());
    nextEnabled_ = false;
}

void DrillSession::RevealOrMark(Direction direction)
{
    const std::optional<PoolRow> item = pool_.CurrentItem();
    if (FRevealed == 0) {
        answer_ = item ? (direction == Direction::Czech ? item->english : item->czech) : std::string_view();
    } else if (item) {
        highlighted_ = !item->marked;
        pool_.SetMark(pool_.CurrentRow(), highlighted_);
    } else {
        // No item to mark: only the colour answers.
        highlighted_ = !highlighted_;
    }
    FRevealed = 1;
    nextEnabled_ = true;
}

bool DrillSession::NextItem(Direction direction)
{
    if (!nextEnabled_)
        return false;
    const bool ended = !pool_.StepForward();
    ShowItem(direction);
    return ended;
}

void DrillSession::PrevItem(Direction direction)
{
    pool_.StepBack();
    ShowItem(direction);
}

std::string DrillSession::SpeechText() const
{
    const std::optional<PoolRow> item = pool_.CurrentItem();
    return item ? std::string(item->english) : std::string();
}

} // namespace drill
