// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/ReviewHistory.h"

#include "storage/PathLookup.h"
#include "storage/StorageError.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include <xxhash.h>

namespace drill {

void AppendCardKey(std::string& key, storage::LessonKind kind, Direction direction, std::string_view english,
    std::string_view czech)
{
    key.clear();
    key += kind == storage::LessonKind::Words ? 's' : 'f';
    key += direction.KeyLetter();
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
    std::random_device random;
    seed_ = (static_cast<std::uint64_t>(random()) << 32) ^ random();
}

namespace {

unsigned char ShapeOf(storage::LessonKind kind, Direction direction)
{
    return static_cast<unsigned char>(
        (kind == storage::LessonKind::Words ? 0 : 2) + (direction == Direction::English ? 1 : 0));
}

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

std::uint64_t ReviewHistory::Hash(unsigned char shape, std::string_view english, std::string_view czech) const
{
    return XXH3_64bits_withSeed(czech.data(), czech.size(),
        XXH3_64bits_withSeed(english.data(), english.size(), seed_ + shape));
}

void ReviewHistory::Add(const storage::ReviewLine& answer)
{
    const std::uint32_t card = CardFor(ShapeOf(answer.kind, Direction::OfEnglishAsked(answer.englishAsked)),
        answer.english, answer.czech);
    const Record record{answer.time, card, static_cast<std::uint8_t>(answer.grade)};
    (answer.time > now_ ? later_ : records_).push_back(record);
}

void ReviewHistory::AddRename(const storage::RenameLine& rename)
{
    // A fix dated after the clock's now is a hostile or a confused log's:
    // it hands on nothing.
    if (rename.time > now_)
        return;
    for (const Direction direction : {Direction::Czech, Direction::English}) {
        const unsigned char shape = ShapeOf(rename.kind, direction);
        const std::uint32_t from = CardFor(shape, rename.oldEnglish, rename.oldCzech);
        const std::uint32_t to = CardFor(shape, rename.newEnglish, rename.newCzech);
        records_.push_back(Record{rename.time, static_cast<std::uint32_t>(renames_.size()), kRenameGrade});
        renames_.push_back(Rename{from, to});
    }
}

std::uint32_t ReviewHistory::CardFor(unsigned char shape, std::string_view english, std::string_view czech)
{
    const std::uint64_t hash = Hash(shape, english, czech);
    const std::uint32_t card = IndexOf(shape, english, czech, hash);
    if (card == cards_.size()) {
        if (2 * (cards_.size() + 1) > slots_.size())
            Grow();
        std::size_t slot = hash & (slots_.size() - 1);
        while (slots_[slot].card != 0)
            slot = (slot + 1) & (slots_.size() - 1);
        slots_[slot] = Slot{static_cast<std::uint32_t>(hash >> 32), card + 1,
            static_cast<std::uint32_t>(english.size()), static_cast<std::uint32_t>(czech.size()), fieldBytes_.size()};
        fieldBytes_ += static_cast<char>(shape);
        fieldBytes_ += english;
        fieldBytes_ += czech;
        cards_.emplace_back();
    }
    return card;
}

void ReviewHistory::CarryOver(const Rename& rename)
{
    // The fixed texts take the old card's state, unless they have a later
    // one of their own (a fix undone: the texts' own history comes back).
    const CardHistory& from = cards_[rename.from];
    CardHistory& to = cards_[rename.to];
    if (from.answers > 0 && (to.answers == 0 || from.lastDay > to.lastDay))
        to = from;
}

std::uint32_t ReviewHistory::IndexOf(unsigned char shape, std::string_view english, std::string_view czech,
    std::uint64_t hash) const
{
    if (slots_.empty())
        return static_cast<std::uint32_t>(cards_.size());
    const auto high = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t slot = hash & (slots_.size() - 1);; slot = (slot + 1) & (slots_.size() - 1)) {
        const Slot& taken = slots_[slot];
        if (taken.card == 0)
            return static_cast<std::uint32_t>(cards_.size());
        if (taken.hash != high || taken.englishSize != english.size() || taken.czechSize != czech.size())
            continue;
        const std::uint32_t card = taken.card - 1;
        const char* fields = fieldBytes_.data() + taken.fields;
        if (static_cast<unsigned char>(fields[0]) == shape
            && english.compare(0, english.size(), fields + 1, english.size()) == 0
            && czech.compare(0, czech.size(), fields + 1 + english.size(), czech.size()) == 0)
            return card;
    }
}

void ReviewHistory::Grow()
{
    std::vector<Slot> slots(std::max<std::size_t>(1024, slots_.size() * 2));
    const std::size_t mask = slots.size() - 1;
    for (const Slot& taken : slots_) {
        if (taken.card == 0)
            continue;
        const std::string_view fields = std::string_view(fieldBytes_).substr(taken.fields);
        const std::uint64_t hash = Hash(static_cast<unsigned char>(fields[0]), fields.substr(1, taken.englishSize),
            fields.substr(1 + taken.englishSize, taken.czechSize));
        std::size_t slot = hash & mask;
        while (slots[slot].card != 0)
            slot = (slot + 1) & mask;
        slots[slot] = taken;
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
    for (CardHistory& card : cards_)
        card = CardHistory{};
    recent_ = {};
    replayed_ = 0;
    lastTime_ = std::numeric_limits<std::int64_t>::min();
    ReplayFrom(0);
}

void ReviewHistory::Update()
{
    now_ = clock_.Now();
    const std::int64_t today = LearningDay(clock_, now_);
    bool whole = today != today_;
    today_ = today;
    const auto due = std::partition(later_.begin(), later_.end(), [this](const Record& r) { return r.time > now_; });
    if (due != later_.end()) {
        records_.insert(records_.end(), due, later_.end());
        later_.erase(due, later_.end());
        whole = true;
    }
    for (std::size_t i = replayed_; i < records_.size() && !whole; ++i)
        whole = records_[i].time <= lastTime_;
    if (whole)
        Replay();
    else
        ReplayFrom(replayed_);
}

bool ReviewHistory::UpToDate() const
{
    const std::int64_t now = clock_.Now();
    return LearningDay(clock_, now) == today_
        && std::none_of(later_.begin(), later_.end(), [now](const Record& r) { return r.time <= now; });
}

void ReviewHistory::ReplayFrom(std::size_t first)
{
    // Each log is written in time order, so the answers come as a few sorted
    // runs (one a device): each is merged into what is sorted before it. Logs
    // in any other order (a clock set back, a hostile file) are sorted whole.
    // Answers of one second are ordered by card, then grade: whichever file
    // holds them, and in whichever order the files are read, they come out
    // the same. Copies of one answer (a synchronising program's conflict
    // copies of a log) then lie side by side, and are one answer.
    const auto earlier = [](const Record& a, const Record& b) {
        if (a.time != b.time)
            return a.time < b.time;
        return a.card != b.card ? a.card < b.card : a.grade < b.grade;
    };
    const auto begin = records_.begin() + static_cast<std::ptrdiff_t>(first);
    std::size_t runs = 1;
    for (std::size_t i = first + 1; i < records_.size() && runs <= kMergedRuns; ++i)
        runs += earlier(records_[i], records_[i - 1]) ? 1 : 0;
    if (runs > kMergedRuns) {
        std::sort(begin, records_.end(), earlier);
    } else {
        auto sorted = std::is_sorted_until(begin, records_.end(), earlier);
        while (sorted != records_.end()) {
            const auto run = std::is_sorted_until(sorted, records_.end(), earlier);
            std::inplace_merge(begin, sorted, run, earlier);
            sorted = run;
        }
    }
    const auto same = [](const Record& a, const Record& b) {
        return a.time == b.time && a.card == b.card && a.grade == b.grade;
    };
    records_.erase(std::unique(begin, records_.end(), same), records_.end());

    for (std::size_t i = first; i < records_.size(); ++i) {
        const Record& record = records_[i];
        if (record.grade == kRenameGrade) {
            CarryOver(renames_[record.card]);
            lastTime_ = record.time;
            continue;
        }
        CardHistory& card = cards_[record.card];
        const std::int64_t day = DayOf(record.time);
        const int grade = record.grade;
        if (card.answers == 0) {
            card.memory = fsrs::First(grade);
            card.firstDay = day;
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
        lastTime_ = record.time;
    }
    replayed_ = records_.size();
}

const CardHistory* ReviewHistory::Find(storage::LessonKind kind, Direction direction, std::string_view english,
    std::string_view czech) const
{
    const unsigned char shape = ShapeOf(kind, direction);
    const std::uint32_t card = IndexOf(shape, english, czech, Hash(shape, english, czech));
    return card == cards_.size() || cards_[card].answers == 0 ? nullptr : &cards_[card];
}

const CardHistory* ReviewHistory::Find(const std::string& key) const
{
    // AppendCardKey's form: kind, direction, the English text's length, ':'
    // and the two texts.
    const std::size_t colon = key.find(':');
    if (key.size() < 4 || colon == std::string::npos || colon < 3)
        return nullptr;
    std::size_t length = 0;
    for (std::size_t i = 2; i < colon; ++i) {
        if (key[i] < '0' || key[i] > '9')
            return nullptr;
        length = length * 10 + static_cast<std::size_t>(key[i] - '0');
        if (length > key.size())
            return nullptr;
    }
    const std::string_view texts = std::string_view(key).substr(colon + 1);
    if (length > texts.size())
        return nullptr;
    return Find(key[0] == 's' ? storage::LessonKind::Words : storage::LessonKind::Phrases,
        key[1] == 'e' ? Direction::English : Direction::Czech, texts.substr(0, length), texts.substr(length));
}

} // namespace drill
