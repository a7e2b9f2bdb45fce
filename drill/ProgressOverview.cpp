// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/ProgressOverview.h"

#include "storage/Windows1250.h"

#include <unordered_set>

namespace drill {

// Cards are counted per lesson each time a lesson holds them, but the course totals count each
// card only once, by the identity of its history entry.
ProgressOverview SummariseProgress(const ReviewHistory& history, std::span<const CourseLesson> lessons)
{
    static_assert(ProgressOverview::kDays == ReviewHistory::kRecentDays);
    const std::int64_t today = history.Today();
    ProgressOverview overview;
    overview.answers = history.RecentAnswers();
    std::unordered_set<const CardHistory*> counted;
    std::string english;
    std::string czech;
    std::string key;
    for (const CourseLesson& lesson : lessons) {
        LessonProgress row{lesson.name, lesson.kind, static_cast<std::int32_t>(lesson.items.size()), 0, 0, -1};
        double retrievability = 0;
        for (std::size_t i = 0; i < lesson.items.size(); ++i) {
            english.clear();
            czech.clear();
            // The card keys are built from the UTF-8 forms of the lesson texts.
            storage::AppendUtf8(english, lesson.items.English(i));
            storage::AppendUtf8(czech, lesson.items.Czech(i));
            for (const Direction direction : {Direction::Czech, Direction::English}) {
                AppendCardKey(key, lesson.kind, direction, english, czech);
                const CardHistory* card = history.Find(key);
                if (card == nullptr)
                    continue;
                ++row.seen;
                retrievability += card->RetrievabilityOn(today);
                const bool due = card->dueDay <= today;
                row.dueToday += due ? 1 : 0;
                // A card that has already been counted still adds to this lesson's row but is
                // skipped for the totals.
                if (!counted.insert(card).second)
                    continue;
                ++overview.seen;
                const std::int64_t ahead = card->dueDay - today;
                overview.dueToday += due ? 1 : 0;
                overview.dueNextWeek += ahead >= 1 && ahead <= 7 ? 1 : 0;
                overview.known += card->memory.stability >= kKnownStability ? 1 : 0;
                // A forgotten day above today - 7 covers the seven days from today - 6 to today.
                overview.forgottenWeek += card->lastForgottenDay > today - 7 ? 1 : 0;
                if (ahead < ProgressOverview::kDays)
                    ++overview.duePerDay[static_cast<std::size_t>(ahead < 0 ? 0 : ahead)];
            }
        }
        // A lesson with no seen card keeps its average of -1.
        if (row.seen > 0)
            row.averageRetrievability = retrievability / row.seen;
        overview.lessons.push_back(std::move(row));
    }
    return overview;
}

} // namespace drill
