// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/ReviewHistory.h"

#include "storage/PathLookup.h"
#include "storage/StorageError.h"

#include <algorithm>
#include <filesystem>

namespace drill {

void AppendCardKey(std::string& key, storage::LessonKind kind, Direction direction, std::string_view english,
    std::string_view czech)
{
    key.clear();
    key += kind == storage::LessonKind::Words ? 's' : 'f';
    key += direction == Direction::English ? 'e' : 'c';
    // The English text's length first, so no two pairs of texts join into
    // one key.
    char digits[20];
    std::size_t n = 0;
    for (std::size_t size = english.size(); n == 0 || size > 0; size /= 10)
        digits[n++] = static_cast<char>('0' + size % 10);
    while (n > 0)
        key += digits[--n];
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
    void TakeRename(const storage::RenameLine& rename) override { history_.AddRename(rename); }

private:
    ReviewHistory& history_;
};

} // namespace

ReviewHistory ReviewHistory::Load(const std::string& course, const Clock& clock)
{
    ReviewHistory history(clock);
    if (!course.empty()) {
        HistoryFiller filler(history);
        const std::vector<std::string> paths = storage::ReviewLogPaths(storage::FindPath(course));
        // About one answer for every 48 bytes of log, so the answers are
        // rarely copied while they are collected.
        std::size_t bytes = 0;
        for (const std::string& path : paths) {
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(path, error);
            bytes += error ? 0 : static_cast<std::size_t>(size);
        }
        history.records_.reserve(std::min<std::size_t>(bytes / 48, std::size_t{1} << 24));
        for (const std::string& path : paths) {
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
    records_.push_back(Record{answer.time, CardFor(key_), static_cast<std::uint8_t>(answer.grade)});
}

void ReviewHistory::AddRename(const storage::RenameLine& rename)
{
    if (rename.time > now_)
        return;
    for (const Direction direction : {Direction::Czech, Direction::English}) {
        AppendCardKey(key_, rename.kind, direction, rename.oldEnglish, rename.oldCzech);
        const std::uint32_t from = CardFor(key_);
        AppendCardKey(key_, rename.kind, direction, rename.newEnglish, rename.newCzech);
        const std::uint32_t to = CardFor(key_);
        records_.push_back(Record{rename.time, static_cast<std::uint32_t>(renames_.size()), kRenameGrade});
        renames_.push_back(Rename{from, to});
    }
}

std::uint32_t ReviewHistory::CardFor(std::string_view key)
{
    const std::size_t hash = std::hash<std::string_view>()(key);
    const std::uint32_t card = IndexOf(key, hash);
    if (card == cards_.size()) {
        if (2 * (cards_.size() + 1) > slots_.size())
            Grow();
        std::size_t slot = hash & (slots_.size() - 1);
        while (slots_[slot].card != 0)
            slot = (slot + 1) & (slots_.size() - 1);
        slots_[slot] = Slot{static_cast<std::uint32_t>(hash >> 32), card + 1};
        keyBytes_ += key;
        keyStart_.push_back(keyBytes_.size());
        cards_.emplace_back();
    }
    return card;
}

void ReviewHistory::CarryOver(const Rename& rename)
{
    const CardHistory& from = cards_[rename.from];
    CardHistory& to = cards_[rename.to];
    if (from.answers > 0 && (to.answers == 0 || from.lastDay > to.lastDay))
        to = from;
}

std::uint32_t ReviewHistory::IndexOf(std::string_view key, std::size_t hash) const
{
    if (slots_.empty())
        return static_cast<std::uint32_t>(cards_.size());
    const auto high = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t slot = hash & (slots_.size() - 1);; slot = (slot + 1) & (slots_.size() - 1)) {
        const Slot& taken = slots_[slot];
        if (taken.card == 0)
            return static_cast<std::uint32_t>(cards_.size());
        if (taken.hash != high)
            continue;
        const std::uint32_t card = taken.card - 1;
        if (std::string_view(keyBytes_).substr(keyStart_[card], keyStart_[card + 1] - keyStart_[card]) == key)
            return card;
    }
}

void ReviewHistory::Grow()
{
    std::vector<Slot> slots(std::max<std::size_t>(1024, slots_.size() * 2));
    const std::size_t mask = slots.size() - 1;
    const std::string_view keys(keyBytes_);
    for (std::uint32_t card = 0; card < cards_.size(); ++card) {
        const std::size_t hash = std::hash<std::string_view>()(
            keys.substr(keyStart_[card], keyStart_[card + 1] - keyStart_[card]));
        std::size_t slot = hash & mask;
        while (slots[slot].card != 0)
            slot = (slot + 1) & mask;
        slots[slot] = Slot{static_cast<std::uint32_t>(hash >> 32), card + 1};
    }
    slots_.swap(slots);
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

namespace {

// Up to this many sorted runs are merged one by one; more are sorted.
constexpr std::size_t kMergedRuns = 16;

} // namespace

void ReviewHistory::Replay()
{
    // Each log is written in time order, so the answers come as a few sorted
    // runs (one a device): each is merged into what is sorted before it. Logs
    // in any other order (a clock set back, a hostile file) are sorted whole.
    const auto earlier = [](const Record& a, const Record& b) { return a.time < b.time; };
    std::size_t runs = 1;
    for (std::size_t i = 1; i < records_.size() && runs <= kMergedRuns; ++i)
        runs += earlier(records_[i], records_[i - 1]) ? 1 : 0;
    if (runs > kMergedRuns) {
        std::stable_sort(records_.begin(), records_.end(), earlier);
    } else {
        auto sorted = std::is_sorted_until(records_.begin(), records_.end(), earlier);
        while (sorted != records_.end()) {
            const auto run = std::is_sorted_until(sorted, records_.end(), earlier);
            std::inplace_merge(records_.begin(), sorted, run, earlier);
            sorted = run;
        }
    }
    for (CardHistory& card : cards_)
        card = CardHistory{};
    recent_ = {};
    for (const Record& record : records_) {
        if (record.grade == kRenameGrade) {
            CarryOver(renames_[record.card]);
            continue;
        }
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
    const std::uint32_t card = IndexOf(key, std::hash<std::string_view>()(key));
    // A card that only a rename named has no answer.
    return card == cards_.size() || cards_[card].answers == 0 ? nullptr : &cards_[card];
}

} // namespace drill
