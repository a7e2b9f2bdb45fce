// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/QuestionPool.h"

#include "storage/PathLookup.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace drill {

RandomEngine& SharedRandom()
{
    static RandomEngine engine;
    return engine;
}

namespace {

// Makes order[1..count] a uniform random permutation of 1..count:
// Fisher-Yates, from the top down, one draw and one swap per position. order
// holds at least count + 1 elements.
//
// The draws do not depend on the array, so they are made kAhead positions in
// advance and the element each one will swap is prefetched: once the order no
// longer fits in the cache, the misses overlap instead of coming one by one.
// The draws, their sequence and the result are exactly the plain loop's.
void ShuffleRange(std::int32_t* order, std::int32_t count, RandomEngine& random)
{
    for (std::int32_t i = 1; i <= count; ++i)
        order[i] = i;

    std::uniform_int_distribution<std::int32_t> draw;
    using Range = std::uniform_int_distribution<std::int32_t>::param_type;
    constexpr std::int32_t kAhead = 64; // a power of two
    std::int32_t partner[kAhead];       // partner[i % kAhead]: the position i swaps with
    std::int32_t next = count;          // the next position to draw for
    const auto drawNext = [&] {
        const std::int32_t j = draw(random, Range(1, next));
        partner[next & (kAhead - 1)] = j;
        __builtin_prefetch(order + j, 1);
        --next;
    };

    while (next > 1 && next > count - kAhead)
        drawNext();
    std::int32_t i = count;
    for (; next > 1; --i) {
        const std::int32_t j = partner[i & (kAhead - 1)];
        drawNext(); // for position i - kAhead, into the slot just read
        std::swap(order[i], order[j]);
    }
    for (; i > 1; --i)
        std::swap(order[i], order[partner[i & (kAhead - 1)]]);
}

} // namespace

void Shuffle(std::vector<std::int32_t>& order, std::int32_t count, RandomEngine& random)
{
    if (count <= 0)
        return;
    if (order.size() < static_cast<std::size_t>(count) + 1)
        order.resize(static_cast<std::size_t>(count) + 1, 0);
    ShuffleRange(order.data(), count, random);
}

QuestionPool::QuestionPool(RandomEngine& random)
    : random_(random)
{
}

void QuestionPool::BuildPool(const PoolOptions& options)
{
    // Everything is built aside and swapped in at the end, so a lesson that
    // cannot be read leaves the drill as it was.
    storage::ItemTable texts;
    std::vector<std::pair<std::size_t, std::size_t>> phraseRows; // [from, to) read from phrase lessons
    if (!options.course.empty()) {
        // The course folder is listed once, for all its lessons and for the
        // journals of saves that were killed.
        storage::LessonReader reader;
        storage::FolderLookup course = reader.LookupIn(storage::FindPath(options.course));
        std::vector<std::string> paths;
        std::vector<bool> phrases;
        const auto add = [&](int number, storage::LessonKind kind) {
            // "1.SLO" copied from Windows is lesson 1 as well.
            paths.push_back(course.PathOf(storage::LessonName(std::to_string(number), kind)));
            phrases.push_back(kind == storage::LessonKind::Phrases);
        };
        // The test comes at the end: a last number below the first reads the
        // first lesson alone (and the loop never overflows).
        for (int n = options.first;; ++n) {
            if (options.words)
                add(n, storage::LessonKind::Words);
            if (options.phrases)
                add(n, storage::LessonKind::Phrases);
            if (n >= options.last)
                break;
        }
        std::vector<std::size_t> ends;
        reader.ReadAll(paths, texts, ends);
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const std::size_t from = i == 0 ? 0 : ends[i - 1];
            if (phrases[i] && ends[i] > from)
                phraseRows.emplace_back(from, ends[i]);
        }
    }
    if (texts.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("too many items for one drill");

    std::vector<std::uint8_t> marks(texts.size());
    for (const auto& [from, to] : phraseRows)
        std::fill(marks.begin() + static_cast<std::ptrdiff_t>(from), marks.begin() + static_cast<std::ptrdiff_t>(to),
            kPhrase);
    TakeRows(std::move(texts), std::move(marks), FirstPass::Shuffled);
}

void QuestionPool::BuildPool(const std::vector<PoolItem>& items)
{
    storage::ItemTable texts;
    std::vector<std::uint8_t> marks;
    marks.reserve(items.size());
    for (const PoolItem& item : items) {
        texts.Append(item.english, item.czech);
        std::uint8_t flags = item.kind == storage::LessonKind::Phrases ? kPhrase : 0;
        if (item.direction)
            flags |= kOwnDirection | (item.direction->EnglishAsked() ? kEnglishAsked : 0);
        marks.push_back(flags);
    }
    TakeRows(std::move(texts), std::move(marks), FirstPass::InOrder);
}

void QuestionPool::TakeRows(storage::ItemTable texts, std::vector<std::uint8_t> marks, FirstPass firstPass)
{
    if (texts.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("too many items for one drill");
    const auto count = static_cast<std::int32_t>(texts.size());
    std::vector<std::int32_t> order(texts.size() + 1);
    order[0] = count;
    if (firstPass == FirstPass::InOrder) {
        for (std::int32_t i = 1; i <= count; ++i)
            order[static_cast<std::size_t>(i)] = i;
    } else {
        ShuffleRange(order.data(), count, random_);
    }
    texts_ = std::move(texts);
    marks_.swap(marks);
    marked_ = 0;
    FOrder.swap(order);
    FCurrent = 1;
}

void QuestionPool::ShuffleOrder(std::int32_t count)
{
    Shuffle(FOrder, count, random_);
}

bool QuestionPool::StartRepeatPass()
{
    texts_.Retain([this](std::size_t i) { return (marks_[i] & kMarked) != 0; });
    // The flags follow their rows; the kind and the direction stay, the
    // mark goes.
    std::size_t kept = 0;
    for (const std::uint8_t flags : marks_)
        if (flags & kMarked)
            marks_[kept++] = flags & static_cast<std::uint8_t>(~kMarked);
    marks_.resize(kept);
    marked_ = 0;

    const auto count = static_cast<std::int32_t>(kept);
    FCurrent = 1;
    FOrder.assign(kept + 1, 0);
    FOrder[0] = count;
    ShuffleOrder(count);
    return count >= 1;
}

bool QuestionPool::StepForward()
{
    ++FCurrent;
    if (FCurrent <= Count())
        return true;
    return StartRepeatPass();
}

void QuestionPool::StepBack()
{
    if (FCurrent > 1)
        --FCurrent;
}

PoolRow QuestionPool::Row(std::int32_t r) const
{
    const std::size_t i = Index(r);
    const std::uint8_t flags = marks_[i];
    std::optional<Direction> direction;
    if (flags & kOwnDirection)
        direction = Direction::OfEnglishAsked((flags & kEnglishAsked) != 0);
    return PoolRow{texts_.English(i), texts_.Czech(i), (flags & kMarked) != 0,
        (flags & kPhrase) ? storage::LessonKind::Phrases : storage::LessonKind::Words, direction};
}

void QuestionPool::SetMark(std::int32_t r, bool marked)
{
    std::uint8_t& flags = marks_[Index(r)];
    if (((flags & kMarked) != 0) == marked)
        return;
    flags ^= kMarked;
    marked_ += marked ? 1 : -1;
}

std::vector<storage::Item> QuestionPool::MarkedItems(storage::LessonKind kind) const
{
    const std::uint8_t wanted = kMarked | (kind == storage::LessonKind::Phrases ? kPhrase : 0);
    std::vector<storage::Item> items;
    if (marked_ == 0)
        return items;
    for (std::size_t i = 0; i < marks_.size(); ++i)
        if ((marks_[i] & (kMarked | kPhrase)) == wanted)
            items.push_back(storage::Item{std::string(texts_.English(i)), std::string(texts_.Czech(i))});
    return items;
}

std::int32_t QuestionPool::CurrentRow() const
{
    if (FCurrent < 1 || FCurrent > Count() || static_cast<std::size_t>(FCurrent) >= FOrder.size())
        return 0;
    const std::int32_t row = FOrder[static_cast<std::size_t>(FCurrent)];
    return row >= 1 && row <= RowCount() ? row : 0;
}

std::optional<PoolRow> QuestionPool::CurrentItem() const
{
    const std::int32_t row = CurrentRow();
    if (row == 0)
        return std::nullopt;
    return Row(row);
}

} // namespace drill
