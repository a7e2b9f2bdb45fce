// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/DrillSession.h"

#include "storage/CourseFolders.h"
#include "storage/LessonFiles.h"
#include "storage/PathLookup.h"
#include "storage/StorageError.h"

#include <cerrno>
#include <optional>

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

std::vector<PoolRow> DrillSession::HalfMarkedItems() const
{
    std::vector<PoolRow> half;
    if (pool_.MarkedCount() == 0)
        return half;
    for (std::int32_t r = 1; r <= pool_.RowCount(); ++r) {
        const PoolRow row = pool_.Row(r);
        if (row.marked && row.english.empty() != row.czech.empty())
            half.push_back(row);
    }
    return half;
}

namespace {

// How often a number taken meanwhile is passed over before the save gives up.
constexpr int kCreateAttempts = 100;

// Writes one new lesson of the marked items of that kind; its number, or 0
// when nothing was written.
std::int32_t SaveAsNewLesson(const QuestionPool& pool, const std::string& course, storage::LessonKind kind,
    std::int32_t counted)
{
    const std::vector<storage::Item> items = pool.MarkedItems(kind);
    if (items.empty())
        return 0;
    storage::EnsureCourseFolder(course);
    // A number taken between the look and the write (by another copy of the
    // program, say) is passed over: the lesson goes to the next free one.
    std::int32_t number = storage::NextFreeLessonNumber(course, kind, counted);
    for (int attempt = 0;; ++attempt) {
        const std::string path = storage::FindPath(storage::LessonFileName(course, std::to_string(number), kind));
        if (const std::optional<int> written = storage::CreateLessonItems(path, items))
            return *written == 0 ? 0 : number; // none complete: no lesson
        if (attempt == kCreateAttempts)
            storage::ThrowSystemError(path, EEXIST);
        number = storage::NextFreeLessonNumber(course, kind, number);
    }
}

} // namespace

SavedLessons DrillSession::SaveMarkedAsLessons(const std::string& course, std::int32_t wordLessons,
    std::int32_t phraseLessons) const
{
    SavedLessons saved;
    // An empty name would put the lessons at the top of the file system.
    if (course.empty())
        return saved;
    saved.words = SaveAsNewLesson(pool_, course, storage::LessonKind::Words, wordLessons);
    saved.phrases = SaveAsNewLesson(pool_, course, storage::LessonKind::Phrases, phraseLessons);
    return saved;
}

} // namespace drill
