// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/DailyReview.h"

#include "storage/Windows1250.h"

#include <algorithm>
#include <unordered_set>

namespace drill {

ReviewChoice ChooseReview(const ReviewHistory& history, std::span<const CourseLesson> lessons, Direction direction,
    std::size_t limit)
{
    struct Due {
        double retrievability;
        std::int64_t dueDay;
        std::size_t lesson;
        std::size_t item;
    };
    const std::int64_t today = history.Today();
    ReviewChoice choice;
    std::vector<Due> due;
    std::unordered_set<const CardHistory*> seen;
    std::string english;
    std::string czech;
    std::string key;
    for (std::size_t l = 0; l < lessons.size(); ++l) {
        const CourseLesson& lesson = lessons[l];
        for (std::size_t i = 0; i < lesson.items.size(); ++i) {
            english.clear();
            czech.clear();
            storage::AppendUtf8(english, lesson.items.English(i));
            storage::AppendUtf8(czech, lesson.items.Czech(i));
            AppendCardKey(key, lesson.kind, direction, english, czech);
            const CardHistory* card = history.Find(key);
            if (card == nullptr || !seen.insert(card).second)
                continue;
            if (card->dueDay <= today)
                due.push_back(Due{card->RetrievabilityOn(today), card->dueDay, l, i});
            else if (!choice.nextDay || card->dueDay < *choice.nextDay)
                choice.nextDay = card->dueDay;
        }
    }
    choice.due = static_cast<std::int32_t>(due.size());
    if (!due.empty())
        choice.nextDay = today;
    const std::size_t count = std::min(limit, due.size());
    const auto before = [](const Due& a, const Due& b) {
        if (a.retrievability != b.retrievability)
            return a.retrievability < b.retrievability;
        if (a.dueDay != b.dueDay)
            return a.dueDay < b.dueDay;
        return a.lesson != b.lesson ? a.lesson < b.lesson : a.item < b.item;
    };
    std::partial_sort(due.begin(), due.begin() + static_cast<std::ptrdiff_t>(count), due.end(), before);
    choice.items.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const CourseLesson& lesson = lessons[due[k].lesson];
        choice.items.push_back(PoolItem{std::string(lesson.items.English(due[k].item)),
            std::string(lesson.items.Czech(due[k].item)), lesson.kind});
    }
    return choice;
}

} // namespace drill
