// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/DrillSession.h"

#include "storage/CourseFolders.h"
#include "storage/LessonFiles.h"
#include "storage/PathLookup.h"
#include "storage/StorageError.h"

#include <cerrno>
#include <optional>

#include <utility>

namespace drill {

DrillSession::DrillSession(RandomEngine& random)
    : pool_(random)
{
}

void DrillSession::BuildPool(const PoolOptions& options, Direction direction)
{
    EndDrill();
    pool_.BuildPool(options);
    StartDrill();
    ShowItem(direction);
}

void DrillSession::BuildPool(const std::vector<PoolItem>& items, Direction direction)
{
    EndDrill();
    pool_.BuildPool(items);
    StartDrill();
    ShowItem(direction);
}

void DrillSession::StartDrill()
{
    firstPass_ = true;
    answered_.assign(static_cast<std::size_t>(pool_.RowCount()), 0);
    failure_.reset();
    failureTaken_ = false;
}

int DrillSession::GradeOf(std::int32_t r) const
{
    // Marked is forgotten, whatever was typed; a typed answer counts as it
    // was checked first (a wrong one unmarked again stays forgotten).
    if (pool_.Row(r).marked)
        return 1;
    const std::optional<TypedOutcome> typed = TypedOutcomeAt(r);
    if (!typed)
        return 3;
    switch (*typed) {
    case TypedOutcome::Right:
        return 3;
    case TypedOutcome::Nearly:
        return 2;
    case TypedOutcome::Wrong:
        return 1;
    }
    return 1;
}

template <class Call> void DrillSession::UseSink(Call call)
{
    if (sink_ == nullptr)
        return;
    try {
        call(*sink_);
    } catch (const storage::StorageError& error) {
        if (!failure_ && !failureTaken_)
            failure_ = error;
    }
}

void DrillSession::RecordRow(std::int32_t r)
{
    if (!firstPass_ || r < 1 || static_cast<std::size_t>(r) > answered_.size())
        return;
    std::uint8_t& state = answered_[static_cast<std::size_t>(r - 1)];
    if ((state & kRevealed) == 0 || (state & kRecorded) != 0)
        return;
    state |= kRecorded;
    const PoolRow row = pool_.Row(r);
    const drill::Answer answer{row.kind, (state & kAskedEnglish) ? Direction::English : Direction::Czech, GradeOf(r),
        row.english, row.czech};
    UseSink([&](AnswerSink& sink) { sink.Record(answer); });
}

void DrillSession::EndFirstPass()
{
    if (!firstPass_)
        return;
    for (std::int32_t r = 1; r <= static_cast<std::int32_t>(answered_.size()); ++r)
        RecordRow(r);
    firstPass_ = false;
    answered_.clear();
    UseSink([](AnswerSink& sink) { sink.Flush(); });
}

void DrillSession::EndDrill()
{
    // After the first pass everything recorded is flushed already.
    if (firstPass_)
        EndFirstPass();
}

std::optional<storage::StorageError> DrillSession::TakeRecordingFailure()
{
    if (!failure_)
        return std::nullopt;
    failureTaken_ = true;
    return std::exchange(failure_, std::nullopt);
}

void DrillSession::ShowItem(Direction direction)
{
    highlighted_ = false;
    FRevealed = 0;
    checked_.reset();
    typed_.clear();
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
        NoteReveal(direction);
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

void DrillSession::CheckTyped(const std::string& typed, Direction direction)
{
    if (FRevealed != 0)
        return;
    const std::optional<PoolRow> item = pool_.CurrentItem();
    answer_ = item ? (direction == Direction::Czech ? item->english : item->czech) : std::string_view();
    typed_ = typed;
    checked_ = CheckAnswer(answer_, typed_);
    if (item) {
        const std::int32_t row = pool_.CurrentRow();
        if (checked_->outcome == TypedOutcome::Wrong) {
            pool_.SetMark(row, true);
            highlighted_ = true;
        }
        if (firstPass_ && static_cast<std::size_t>(row) <= answered_.size()) {
            std::uint8_t& state = answered_[static_cast<std::size_t>(row - 1)];
            if ((state & kTyped) == 0)
                state |= kTyped | static_cast<std::uint8_t>(static_cast<int>(checked_->outcome) << kOutcomeShift);
        }
        NoteReveal(direction);
    }
    FRevealed = 1;
    nextEnabled_ = true;
}

void DrillSession::NoteReveal(Direction direction)
{
    const std::int32_t row = pool_.CurrentRow();
    if (!firstPass_ || row < 1 || static_cast<std::size_t>(row) > answered_.size())
        return;
    std::uint8_t& state = answered_[static_cast<std::size_t>(row - 1)];
    // An item revealed again after a step back keeps the language of its
    // first reveal.
    if ((state & kRevealed) == 0)
        state |= kRevealed | (direction == Direction::English ? kAskedEnglish : 0);
}

std::optional<TypedOutcome> DrillSession::TypedOutcomeAt(std::int32_t r) const
{
    if (!firstPass_ || r < 1 || r > static_cast<std::int32_t>(answered_.size()))
        return std::nullopt;
    const std::uint8_t state = answered_[static_cast<std::size_t>(r - 1)];
    if ((state & kTyped) == 0)
        return std::nullopt;
    return static_cast<TypedOutcome>(state >> kOutcomeShift);
}

bool DrillSession::NextItem(Direction direction)
{
    if (!nextEnabled_)
        return false;
    if (firstPass_) {
        RecordRow(pool_.CurrentRow());
        if (pool_.Current() >= pool_.Count())
            EndFirstPass();
    }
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
