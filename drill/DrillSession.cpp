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
    const PoolRow* item = pool_.CurrentItem();
    question_ = item ? (direction == Direction::Czech ? item->czech : item->english) : std::string();
    answer_.clear();
    countText_ = std::to_string(pool_.Count());
    positionText_ = std::to_string(pool_.Current());
    nextEnabled_ = false;
}

void DrillSession::RevealOrMark(Direction direction)
{
    PoolRow* item = pool_.CurrentItem();
    if (FRevealed == 0) {
        answer_ = item ? (direction == Direction::Czech ? item->english : item->czech) : std::string();
    } else if (item) {
        if (item->mark != kRepeatMark) {
            item->mark.assign(1, kRepeatMark[0]); // (GCC 12 -Wrestrict misfires on "= kRepeatMark")
            highlighted_ = true;
        } else {
            item->mark.clear();
            highlighted_ = false;
        }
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
    const PoolRow* item = pool_.CurrentItem();
    return item ? item->english : std::string();
}

} // namespace drill
