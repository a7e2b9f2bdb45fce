// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill/DrillSession.h"

#include "drill/Fsrs.h"
#include "drill/SiblingAnswers.h"
#include "storage/CourseFolders.h"
#include "storage/LessonFiles.h"
#include "storage/PathLookup.h"
#include "storage/StorageError.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <utility>

namespace drill {

DrillSession::DrillSession(RandomEngine& random)
    : pool_(random)
{
}

// EndDrill comes first so the old drill's first-pass answers are recorded and flushed before the
// pool they are read from is replaced.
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

// answered_ holds one state per pool row, row r at index r - 1; clearing failureTaken_ lets the
// new drill report a recording failure again.
void DrillSession::StartDrill()
{
    firstPass_ = true;
    answered_.assign(static_cast<std::size_t>(pool_.RowCount()), RowState{});
    failure_.reset();
    failureTaken_ = false;
}

namespace {

// The grade a typed outcome gives, and the most a grade given with it may be.
int TypedGrade(TypedOutcome outcome)
{
    switch (outcome) {
    case TypedOutcome::Right:
        return fsrs::kGood;
    case TypedOutcome::Nearly:
        return fsrs::kHard;
    case TypedOutcome::Wrong:
        return fsrs::kAgain;
    }
    // Reached only for a value outside the enum's three.
    return fsrs::kAgain;
}
// The highest grade a learner may give after typing: Right allows up to Easy, Nearly and Wrong
// allow no more than the grade they give.
int TypedBound(TypedOutcome outcome)
{
    return outcome == TypedOutcome::Right ? fsrs::kEasy : TypedGrade(outcome);
}

} // namespace

DrillSession::RowState* DrillSession::StateOf(std::int32_t r)
{
    // After the first pass no row has a state, so nothing done in the repeat pass is recorded.
    if (!firstPass_ || r < 1 || static_cast<std::size_t>(r) > answered_.size())
        return nullptr;
    return &answered_[static_cast<std::size_t>(r - 1)];
}

const DrillSession::RowState* DrillSession::StateOf(std::int32_t r) const
{
    // Shares the lookup with the non-const overload, which only returns a pointer into answered_.
    return const_cast<DrillSession*>(this)->StateOf(r);
}

int DrillSession::GradeOf(std::int32_t r) const
{
    // Marked is forgotten, whatever was typed or given; a typed answer counts
    // as it was checked first (a wrong one unmarked again stays forgotten).
    if (pool_.Row(r).marked)
        return fsrs::kAgain;
    const RowState* state = StateOf(r);
    // Outside the first pass a row counts as Good.
    if (state == nullptr)
        return fsrs::kGood;
    int grade = fsrs::kGood;
    int bound = fsrs::kEasy;
    // typed holds the outcome plus one, so 0 means nothing was typed.
    if (state->typed != 0) {
        const auto outcome = static_cast<TypedOutcome>(state->typed - 1);
        grade = TypedGrade(outcome);
        bound = TypedBound(outcome);
    }
    // A grade at kHinted or above marks a hinted card: a hint caps the grade at Hard, and a value
    // above kHinted holds the grade given since. Exactly kHinted means no grade was given yet. For
    // example, hinted and then given Easy stores kHinted + Hard and yields min(Hard, Hard) = Hard.
    if (state->grade >= kHinted) {
        bound = std::min(bound, fsrs::kHard);
        if (state->grade > kHinted)
            grade = state->grade - kHinted;
    } else if (state->grade != 0) {
        grade = state->grade;
    }
    return std::min(grade, bound);
}

template <class Call> void DrillSession::UseSink(Call call)
{
    // Without a sink nothing is recorded and nothing fails.
    if (sink_ == nullptr)
        return;
    try {
        call(*sink_);
    } catch (const storage::StorageError& error) {
        // Only the first storage failure of a drill is kept, and none once one was taken; other
        // exceptions pass through.
        if (!failure_ && !failureTaken_)
            failure_ = error;
    }
}

void DrillSession::RecordRow(std::int32_t r)
{
    RowState* state = StateOf(r);
    // Each revealed row is recorded once; an unrevealed row is never recorded.
    if (state == nullptr || !state->revealed || state->recorded)
        return;
    state->recorded = 1;
    const PoolRow row = pool_.Row(r);
    const drill::Answer answer{row.kind, Direction::OfEnglishAsked(state->askedEnglish != 0), GradeOf(r), row.english,
        row.czech};
    UseSink([&](AnswerSink& sink) { sink.Record(answer); });
}

void DrillSession::EndFirstPass()
{
    if (!firstPass_)
        return;
    // Records every revealed row still unrecorded, such as one revealed and then stepped back
    // from.
    for (std::int32_t r = 1; r <= static_cast<std::int32_t>(answered_.size()); ++r)
        RecordRow(r);
    // Cleared only after the loop, because RecordRow needs the first pass to still be running.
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
    // Once taken, later failures of this drill are not kept, so the learner is told once.
    failureTaken_ = true;
    return std::exchange(failure_, std::nullopt);
}

Direction DrillSession::AskedAs(Direction language) const
{
    const std::optional<PoolRow> item = pool_.CurrentItem();
    return item ? item->AskedAs(language) : language;
}

void DrillSession::ShowItem(Direction direction)
{
    highlighted_ = false;
    FRevealed = 0;
    checked_.reset();
    typed_.clear();
    hint_.clear();
    const std::optional<PoolRow> item = pool_.CurrentItem();
    // No current item leaves the question empty.
    question_ = item ? AskedAs(direction).QuestionOf(item->english, item->czech) : std::string_view();
    answer_.clear();
    cardAnswer_.clear();
    countText_ = std::to_string(pool_.Count());
    positionText_ = std::to_string(pool_.Current());
    nextEnabled_ = false;
}

void DrillSession::RevealOrMark(Direction direction)
{
    const std::optional<PoolRow> item = pool_.CurrentItem();
    // The first press reveals the answer; each later press on an item toggles its mark, and
    // highlighted_ shows the new mark.
    if (FRevealed == 0) {
        const Direction asked = AskedAs(direction);
        answer_ = item ? asked.AnswerOf(item->english, item->czech) : std::string_view();
        cardAnswer_ = answer_;
        NoteReveal(asked);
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

void DrillSession::CheckTyped(const std::string& typed, Direction direction, const SiblingAnswers* siblings)
{
    // Typing is checked only before the answer is shown.
    if (FRevealed != 0)
        return;
    const std::optional<PoolRow> item = pool_.CurrentItem();
    const Direction asked = AskedAs(direction);
    answer_ = item ? asked.AnswerOf(item->english, item->czech) : std::string_view();
    cardAnswer_ = answer_;
    typed_ = typed;
    checked_ = CheckAnswer(answer_, typed_);
    // When the typed text is not right, the answers other items give to the same question are
    // tried too. answer_ then shows the best match, while cardAnswer_ keeps the card's own answer.
    if (item && siblings != nullptr && checked_->outcome != TypedOutcome::Right) {
        // TypedOutcome runs from the best to the worst.
        for (const std::string_view other : siblings->AnswersTo(asked, asked.QuestionOf(item->english, item->czech))) {
            if (other == cardAnswer_)
                continue;
            AnswerCheck check = CheckAnswer(other, typed_);
            // A lower outcome is a better one.
            if (check.outcome < checked_->outcome) {
                checked_ = std::move(check);
                answer_ = other;
                if (checked_->outcome == TypedOutcome::Right)
                    break;
            }
        }
    }
    if (item) {
        const std::int32_t row = pool_.CurrentRow();
        if (checked_->outcome == TypedOutcome::Wrong) {
            // A wrong answer marks the row, so the repeat pass asks it again.
            pool_.SetMark(row, true);
            highlighted_ = true;
        }
        if (RowState* state = StateOf(row); state != nullptr && state->typed == 0)
            state->typed = static_cast<std::uint8_t>(static_cast<int>(checked_->outcome) + 1) & 3u;
        NoteReveal(asked);
    }
    FRevealed = 1;
    nextEnabled_ = true;
}

bool DrillSession::Grade(int grade, Direction direction)
{
    // Rejects a grade before the answer is shown or outside Again to Easy.
    if (FRevealed == 0 || !nextEnabled_ || grade < fsrs::kAgain || grade > fsrs::kEasy)
        return false;
    const std::int32_t row = pool_.CurrentRow();
    // Row 0 means there is no current item.
    if (row == 0)
        return false;
    int recorded = grade;
    // The mark is cleared before GradeOf runs, since a marked row always grades Again; otherwise
    // the grade just given could never count.
    pool_.SetMark(row, false);
    if (RowState* state = StateOf(row)) {
        // A hinted row keeps its hint flag, and the grade given with it is capped at Hard.
        state->grade = static_cast<std::uint8_t>(
                           state->grade >= kHinted ? kHinted + std::min(grade, fsrs::kHard) : grade)
            & 7u;
        recorded = GradeOf(row);
    }
    // The repeat pass asks again what the log has as forgotten.
    const bool again = recorded == fsrs::kAgain;
    // After grading, the row is marked exactly when the grade recorded is Again, so a typed Wrong
    // still sends it to the repeat pass.
    pool_.SetMark(row, again);
    highlighted_ = again;
    return NextItem(direction);
}

void DrillSession::Hint(Direction direction)
{
    const std::optional<PoolRow> item = pool_.CurrentItem();
    if (FRevealed != 0 || !item)
        return;
    const std::string_view answer = AskedAs(direction).AnswerOf(item->english, item->czech);
    // Each call lengthens the hint by one past any spaces, so a space is never given as a hint.
    // For example, with "a cat" successive hints are "a" and then "a c".
    std::size_t shown = hint_.size();
    while (shown < answer.size() && answer[shown] == ' ')
        ++shown;
    shown = std::min(shown + 1, answer.size());
    hint_.assign(answer.substr(0, shown));
    // The first hint turns a grade given earlier into its hinted form, capped at Hard; later hints
    // change nothing.
    if (RowState* state = StateOf(pool_.CurrentRow()); state != nullptr && state->grade < kHinted)
        state->grade = static_cast<std::uint8_t>(
                           state->grade == 0 ? kHinted : kHinted + std::min<int>(state->grade, fsrs::kHard))
            & 7u;
}

void DrillSession::NoteReveal(Direction direction)
{
    // An item revealed again after a step back keeps the direction of its
    // first reveal.
    RowState* state = StateOf(pool_.CurrentRow());
    if (state == nullptr || state->revealed)
        return;
    state->revealed = 1;
    state->askedEnglish = direction.EnglishAsked() ? 1 : 0;
}

std::optional<TypedOutcome> DrillSession::TypedOutcomeAt(std::int32_t r) const
{
    const RowState* state = StateOf(r);
    // Nothing is known after the first pass or when nothing was typed.
    if (state == nullptr || state->typed == 0)
        return std::nullopt;
    return static_cast<TypedOutcome>(state->typed - 1);
}

bool DrillSession::NextItem(Direction direction)
{
    if (!nextEnabled_)
        return false;
    if (firstPass_) {
        // The row is recorded as the learner leaves it; leaving the last row also ends the first
        // pass, which records the rest and flushes.
        RecordRow(pool_.CurrentRow());
        if (pool_.Current() >= pool_.Count())
            EndFirstPass();
    }
    // StepForward returns false when the drill is over, and NextItem then returns true.
    const bool ended = !pool_.StepForward();
    ShowItem(direction);
    return ended;
}

void DrillSession::PrevItem(Direction direction)
{
    // A step back records nothing; the row's state stays, so its first reveal's direction is kept.
    pool_.StepBack();
    ShowItem(direction);
}

std::string DrillSession::SpeechText() const
{
    const std::optional<PoolRow> item = pool_.CurrentItem();
    // Always the English text, whichever way the card is asked.
    return item ? std::string(item->english) : std::string();
}

std::vector<PoolRow> DrillSession::HalfMarkedItems() const
{
    std::vector<PoolRow> half;
    if (pool_.MarkedCount() == 0)
        return half;
    for (std::int32_t r = 1; r <= pool_.RowCount(); ++r) {
        const PoolRow row = pool_.Row(r);
        // Marked rows with exactly one of their two texts empty.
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
    // The course folder must exist before a lesson can be created in it.
    storage::EnsureCourseFolder(course);
    // A number taken between the look and the write (by another copy of the
    // program, say) is passed over: the lesson goes to the next free one.
    std::int32_t number = storage::NextFreeLessonNumber(course, kind, counted);
    // A failed create is taken as a number already in use and retried at the next free one; after
    // 101 tries in all the save raises EEXIST.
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
