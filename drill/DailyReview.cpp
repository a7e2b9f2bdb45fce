// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/DailyReview.h"

#include "storage/Windows1250.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace drill {

namespace {

// The number a lesson's name starts with; names without one come last.
std::int64_t LessonNumberOf(const std::string& name)
{
    // Reads the leading digits; the loop stops once the number reaches 2^40, so a long run of
    // digits cannot overflow, and a name not starting with a digit gets the largest value so it
    // sorts after every numbered one. For example, "12 Zvířata" gives 12 and "Úvod" gives the
    // maximum.
    std::int64_t number = 0;
    std::size_t i = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && number < (std::int64_t{1} << 40); ++i)
        number = number * 10 + (name[i] - '0');
    return i == 0 ? std::numeric_limits<std::int64_t>::max() : number;
}

// A card due on today, with the keys its place in the review is decided by; englishAsked is true
// for the item's English-asked card.
struct DueCard {
    double retrievability;
    std::int64_t dueDay;
    std::size_t lesson;
    std::size_t item;
    bool englishAsked;
};

// An item with at least one card never answered; the two flags tell which of its cards are still
// new.
struct NewItem {
    std::size_t rank; // of its lesson in lesson order
    std::size_t lesson;
    std::size_t item;
    bool czechMissing;
    bool englishMissing;
};

// Shared by both public functions; withTexts false stops once the counts are known, so no card's
// texts are copied.
ReviewChoice Choose(const ReviewHistory& history, std::span<const CourseLesson> lessons, std::int64_t today,
    int newLimit, Direction language, bool withTexts)
{
    ReviewChoice choice;
    DailyCounts& counts = choice.counts;

    // Lessons in the order new items are taken from.
    std::vector<std::size_t> byNumber(lessons.size());
    for (std::size_t l = 0; l < lessons.size(); ++l)
        byNumber[l] = l;
    // Sorted by leading number, words before phrases of the same number, and otherwise in the
    // given order (the sort is stable). For example, words 10, phrases 2 and words 2 become words
    // 2, phrases 2, words 10.
    std::stable_sort(byNumber.begin(), byNumber.end(), [&](std::size_t a, std::size_t b) {
        const std::int64_t na = LessonNumberOf(lessons[a].name);
        const std::int64_t nb = LessonNumberOf(lessons[b].name);
        if (na != nb)
            return na < nb;
        return lessons[a].kind == storage::LessonKind::Words && lessons[b].kind == storage::LessonKind::Phrases;
    });
    // rank[l] is lesson l's place in that order, so new items can be sorted without looking at
    // names again.
    std::vector<std::size_t> rank(lessons.size());
    for (std::size_t r = 0; r < byNumber.size(); ++r)
        rank[byNumber[r]] = r;

    std::vector<DueCard> due;
    std::vector<NewItem> fresh;
    std::unordered_set<std::string> items; // each item once, by its Czech-asked card's key
    std::string english;
    std::string czech;
    std::string key;
    for (std::size_t l = 0; l < lessons.size(); ++l) {
        const CourseLesson& lesson = lessons[l];
        for (std::size_t i = 0; i < lesson.items.size(); ++i) {
            choice.anyItem = true;
            english.clear();
            czech.clear();
            storage::AppendUtf8(english, lesson.items.English(i));
            storage::AppendUtf8(czech, lesson.items.Czech(i));
            AppendCardKey(key, lesson.kind, Direction::Czech, english, czech);
            // An item held by several lessons is counted once, at the first lesson in the given
            // order that holds it; the kind is part of the key, so the same texts as words and as
            // phrases are two items.
            if (!items.insert(key).second)
                continue;
            // cards[0] is the Czech-asked card and cards[1] the English-asked one, so d == 1 below
            // means English asked.
            const CardHistory* cards[2] = {history.Find(key), nullptr};
            AppendCardKey(key, lesson.kind, Direction::English, english, czech);
            cards[1] = history.Find(key);
            bool introducedToday = false;
            for (int d = 0; d < 2; ++d) {
                const CardHistory* card = cards[d];
                if (card == nullptr)
                    continue;
                introducedToday = introducedToday || card->firstDay == today;
                // Overdue cards are due too; a card not yet due only moves nextDay earlier.
                if (card->dueDay <= today)
                    due.push_back(DueCard{card->RetrievabilityOn(today), card->dueDay, l, i, d == 1});
                else if (!choice.nextDay || card->dueDay < *choice.nextDay)
                    choice.nextDay = card->dueDay;
            }
            counts.introducedToday += introducedToday ? 1 : 0;
            // An item whose Czech card was answered but whose English card never was is new with
            // one card (englishMissing only).
            if (!introducedToday && (cards[0] == nullptr || cards[1] == nullptr))
                fresh.push_back(NewItem{rank[l], l, i, cards[0] == nullptr, cards[1] == nullptr});
        }
    }

    counts.due = static_cast<std::int32_t>(due.size());
    if (!due.empty())
        choice.nextDay = today;
    // With 250 due, 200 are asked and Remaining() gives 50.
    const std::size_t asked = std::min(kReviewLimit, due.size());
    counts.dueAsked = static_cast<std::int32_t>(asked);
    const auto before = [](const DueCard& a, const DueCard& b) {
        if (a.retrievability != b.retrievability)
            return a.retrievability < b.retrievability;
        if (a.dueDay != b.dueDay)
            return a.dueDay < b.dueDay;
        if (a.lesson != b.lesson)
            return a.lesson < b.lesson;
        return a.item != b.item ? a.item < b.item : a.englishAsked < b.englishAsked;
    };
    // Only the first asked entries end up sorted; the rest are never read.
    std::partial_sort(due.begin(), due.begin() + static_cast<std::ptrdiff_t>(asked), due.end(), before);

    // New items wait while the due cards left over would fill the day's
    // limit themselves.
    std::size_t room = 0;
    // With newLimit 10 and 3 introduced today, there is room for 7 when no more than 9 due cards
    // are left over, and none when 50 are left over.
    if (newLimit > 0 && counts.Remaining() < newLimit && counts.introducedToday < newLimit)
        room = static_cast<std::size_t>(newLimit - counts.introducedToday);
    const std::size_t taken = std::min(room, fresh.size());
    std::partial_sort(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(taken), fresh.end(),
        [](const NewItem& a, const NewItem& b) {
            if (a.rank != b.rank)
                return a.rank < b.rank;
            return a.item < b.item;
        });
    fresh.resize(taken);
    counts.newItems = static_cast<std::int32_t>(taken);
    // An item adds one or two cards, by how many of its cards are missing.
    for (const NewItem& item : fresh)
        counts.newCards += (item.czechMissing ? 1 : 0) + (item.englishMissing ? 1 : 0);
    if (!withTexts)
        return choice;

    choice.items.reserve(asked + static_cast<std::size_t>(counts.newCards));
    const auto add = [&](std::size_t l, std::size_t i, Direction direction) {
        const CourseLesson& lesson = lessons[l];
        choice.items.push_back(
            PoolItem{std::string(lesson.items.English(i)), std::string(lesson.items.Czech(i)), lesson.kind, direction});
    };
    for (std::size_t k = 0; k < asked; ++k)
        add(due[k].lesson, due[k].item, Direction::OfEnglishAsked(due[k].englishAsked));
    // Each direction runs over every item before the next one starts. With language Czech, item A
    // missing both cards and item B missing English, the order is A Czech, A English, B English.
    for (const Direction direction : {language, language.Reversed()})
        for (const NewItem& item : fresh)
            if (direction.EnglishAsked() ? item.englishMissing : item.czechMissing)
                add(item.lesson, item.item, direction);
    return choice;
}

} // namespace

ReviewChoice ChooseDailyReview(const ReviewHistory& history, std::span<const CourseLesson> lessons, std::int64_t day,
    int newLimit, Direction language)
{
    return Choose(history, lessons, day, newLimit, language, true);
}

DailyCounts CountDailyReview(const ReviewHistory& history, std::span<const CourseLesson> lessons, std::int64_t day,
    int newLimit)
{
    // The direction only orders the cards' texts, which counting does not build.
    return Choose(history, lessons, day, newLimit, Direction::Czech, false).counts;
}

} // namespace drill
