// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/ReviewHistory.h"

#include "storage/PathLookup.h"
#include "storage/StorageError.h"

#include <algorithm>

namespace drill {

void AppendCardKey(std::string& key, storage::LessonKind kind, Direction direction, std::string_view english,
    std::string_view czech)
{
    key.clear();
    key += kind == storage::LessonKind::Words ? 's' : 'f';
    key += direction == Direction::English ? 'e' : 'c';
    // The English text's length first, so no two pairs of texts join into
    // one key.
    key += std::to_string(english.size());
    key += ':';
    key += english;
    key += czech;
}

std::string CardKey(storage::LessonKind kind, Direction direction, std::string_view english, std::string_view czech)
{
    std::string key;
    AppendCardKey(key, kind, direction, english, czech);
    return key;
}

ReviewHistory::ReviewHistory(const Clock& clock)
    : clock_(clock)
    , now_(clock.Now())
    , today_(LearningDay(clock, now_))
{
}

namespace {

class HistoryFiller final : public storage::ReviewLineSink {
public:
    explicit HistoryFiller(ReviewHistory& history)
        : history_(history)
    {
    }
    void Take(const storage::ReviewLine& answer) override { history_.Add(answer); }

private:
    ReviewHistory& history_;
};

} // namespace

ReviewHistory ReviewHistory::Load(const std::string& course, const Clock& clock)
{
    ReviewHistory history(clock);
    if (!course.empty()) {
        HistoryFiller filler(history);
        for (const std::string& path : storage::ReviewLogPaths(storage::FindPath(course))) {
            try {
                storage::ReadReviewLog(path, filler);
            } catch (const storage::StorageError&) {
                // Another device's log being replaced by a synchronising
                // program, say: the answers it held count again next time.
            }
        }
    }
    history.Replay();
    return history;
}

void ReviewHistory::Add(const storage::ReviewLine& answer)
{
    if (answer.time > now_)
        return;
    AppendCardKey(key_, answer.kind, answer.englishAsked ? Direction::English : Direction::Czech, answer.english,
        answer.czech);
    auto found = index_.find(key_);
    if (found == index_.end()) {
        found = index_.emplace(key_, static_cast<std::uint32_t>(cards_.size())).first;
        cards_.emplace_back();
    }
    records_.push_back(Record{answer.time, found->second, static_cast<std::uint8_t>(answer.grade)});
}

std::int64_t ReviewHistory::DayOf(std::int64_t utc)
{
    // Offsets change on the quarter hour at the most.
    const std::int64_t slot = utc >= 0 ? utc / 900 : (utc - 899) / 900;
    if (slot != offsetSlot_) {
        offsetSlot_ = slot;
        offset_ = clock_.UtcOffset(utc);
    }
    return LearningDay(utc, offset_);
}

void ReviewHistory::Replay()
{
    std::stable_sort(records_.begin(), records_.end(),
        [](const Record& a, const Record& b) { return a.time < b.time; });
    for (CardHistory& card : cards_)
        card = CardHistory{};
    recent_ = {};
    for (const Record& record : records_) {
        CardHistory& card = cards_[record.card];
        const std::int64_t day = DayOf(record.time);
        const int grade = record.grade;
        if (card.answers == 0) {
            card.memory = fsrs::First(grade);
            card.lastDay = day;
            card.dueDay = day + fsrs::IntervalDays(card.memory.stability);
        } else if (day > card.lastDay) {
            card.memory = fsrs::Next(card.memory, grade, day - card.lastDay);
            card.lastDay = day;
            card.dueDay = day + fsrs::IntervalDays(card.memory.stability);
        }
        ++card.answers;
        if (grade == fsrs::kAgain)
            card.lastForgottenDay = std::max(card.lastForgottenDay, day);
        const std::int64_t back = today_ - day;
        if (back >= 0 && back < kRecentDays) {
            DayAnswers& answers = recent_[static_cast<std::size_t>(kRecentDays - 1 - back)];
            ++(grade == fsrs::kAgain ? answers.forgotten : answers.remembered);
        }
    }
}

const CardHistory* ReviewHistory::Find(const std::string& key) const
{
    const auto found = index_.find(key);
    return found == index_.end() ? nullptr : &cards_[found->second];
}

} // namespace drill
