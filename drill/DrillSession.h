// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The flash-card state that the drill window shows, over a QuestionPool. No
// window here: the drill window holds one DrillSession and renders it.
//
// Texts are the lesson files' bytes (Windows-1250) as they stand.
#include "drill/AnswerCheck.h"
#include "drill/Direction.h"
#include "drill/QuestionPool.h"
#include "storage/StorageError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace drill {

class SiblingAnswers;

// One recorded answer: an item's first answer in a drill's first pass.
// Texts are the lesson bytes of the item.
struct Answer {
    storage::LessonKind kind = storage::LessonKind::Words;
    Direction direction = Direction::Czech; // how the card was asked when its answer was revealed
    int grade = 3;                          // 1 Znovu, 2 Těžké, 3 Dobré, 4 Snadné (fsrs::kAgain ...)
    std::string_view english;
    std::string_view czech;
};

// Where a drill's answers go (ReviewRecorder writes them to the course's
// review log). Both calls may raise storage::StorageError.
class AnswerSink {
public:
    virtual ~AnswerSink() = default;
    virtual void Record(const Answer& answer) = 0;
    // The end of a pass, and of a drill: what was recorded goes to the disk.
    virtual void Flush() = 0;
};

// The flash-card window's state machine over a QuestionPool: what the question
// line, the answer line, its colour, the counters and the next button show.
// The window calls one action per event and then renders the getters. Each
// call is passed the drill's language choice as it stands (RG3), so a change
// of the choice applies from the next showing or revealing; a row with a
// direction of its own (the daily review's cards) is asked that way
// whatever the choice (PoolRow::AskedAs).
//
//   "Test"                        BuildPool(options, language)
//   answer line click, space, o   RevealOrMark(language)
//   next button, right arrow, d   if (NextItem(language)) hide the window
//   previous button, left, p      PrevItem(language)
//   speak button                  speak SpeechText() unless it is empty
//   keys 1 to 4                   if (Grade(grade, language)) hide the window
//   Ctrl+H                        Hint(language) while the answer is hidden
//
//   typed answers, Enter          CheckTyped(typed, language, siblings) while the answer is hidden
//
//   context menu                  SaveMarkedAsLessons(course, counts), while CanSaveMarked()
//
// NextItem and Grade do nothing while NextEnabled() is false, so keys may
// call them unconditionally.
//
// Answers of the first pass go to the answer sink, if one is set: an item
// counts once its answer was revealed, and its grade is fixed when the user
// steps forward from it, when the pass ends, or when the drill is left
// (EndDrill), whichever comes first: 1 when it is marked then; else the
// grade given with Grade, if any; else, when it was typed, 3 right, 2
// nearly right, 1 wrong; else 3. A typed answer also bounds a grade given
// (nearly right at most 2, wrong 1), and so does a hint (at most 2). A step
// back leaves it open. Repeat passes record nothing, nor does an item never
// revealed. A sink that fails does not stop the drill: the first failure of
// a drill waits in TakeRecordingFailure for the window to report.
//
// The lessons SaveMarkedAsLessons wrote: their numbers, 0 for a kind of
// which it wrote none.
struct SavedLessons {
    std::int32_t words = 0;
    std::int32_t phrases = 0;
};

class DrillSession {
public:
    explicit DrillSession(RandomEngine& random = SharedRandom());

    // Builds the pool (see QuestionPool::BuildPool) and shows its first item.
    // On StorageError nothing changes, neither the pool nor what is shown.
    // A drill under way is ended first (EndDrill).
    void BuildPool(const PoolOptions& options, Direction direction);
    // The same over the given cards, the first pass in their order (the
    // daily review).
    void BuildPool(const std::vector<PoolItem>& items, Direction direction);

    // The sink answers go to, or nullptr; not owned. Takes effect at once.
    void SetAnswerSink(AnswerSink* sink) { sink_ = sink; }
    // Leaves the drill: records the answers of the first pass still open
    // and flushes the sink. The pool and what is shown stay. Raises nothing.
    void EndDrill();
    // The first failure of the sink in this drill, once; then nothing until
    // the next drill.
    std::optional<storage::StorageError> TakeRecordingFailure();

    // Shows the current item with its answer hidden: its question side (as
    // the row is asked while the language choice is direction), answer
    // empty, button-face colour, counters, next button disabled.
    void ShowItem(Direction direction);

    // First call on a shown item reveals the answer (its answer side, as the
    // row is asked while the language choice is direction now); each later
    // call toggles the item's repeat mark and the colour with it (set:
    // yellow, cleared: button face). With no current
    // item the answer is empty and later calls only toggle the colour.
    // Enables the next button.
    void RevealOrMark(Direction direction);

    // Typed answers: while the answer is hidden, checks typed (Windows-1250)
    // against the answer side (see CheckAnswer) and reveals it as
    // RevealOrMark does. With siblings, the answer sides of the course's
    // other items with the same question text count as well: the best
    // outcome counts (the card's own answer first among equals), and Answer()
    // is the answer it was checked against, CardAnswer() the card's own. A
    // wrong answer (an empty one too) sets the item's repeat mark and the
    // yellow colour; right and nearly right leave the item unmarked. Later
    // calls on the same showing do nothing: RevealOrMark then marks and
    // unmarks as usual.
    void CheckTyped(const std::string& typed, Direction direction, const SiblingAnswers* siblings = nullptr);

    // The check of the answer on show, when it was revealed by CheckTyped;
    // nullopt otherwise. Typed() is what was typed (Windows-1250).
    const std::optional<AnswerCheck>& Checked() const { return checked_; }
    const std::string& Typed() const { return typed_; }

    // The grades of a revealed card, as FSRS has them: 1 Znovu, 2 Těžké,
    // 3 Dobré, 4 Snadné. The grade is kept for the log (within the bounds
    // above); a card whose grade is then 1 gets the repeat mark (as
    // RevealOrMark gives it) and the yellow colour, any other loses it; and
    // the drill steps on as NextItem does (its result: the drill has ended). While the answer is hidden, with no
    // current item, or with a grade outside 1..4, nothing happens (false).
    bool Grade(int grade, Direction direction);

    // While the answer is hidden: HintText() grows by the next letter of the
    // answer side (with the spaces before it), up to the whole answer, and
    // the card is graded at most 2. Otherwise, and with no current item,
    // nothing happens. A new showing empties the hint.
    void Hint(Direction direction);
    const std::string& HintText() const { return hint_; }

    // How pool row r was first answered by typing during the first pass of
    // this drill: nullopt when it was not typed (revealed as a flash card,
    // or not reached), and for every row once the first pass has ended (the
    // repeat pass renumbers the rows). Whether the item is marked now is
    // Pool().Row(r).marked.
    std::optional<TypedOutcome> TypedOutcomeAt(std::int32_t r) const;

    // Steps forward (only while NextEnabled()). Past the last position the
    // pass ends (QuestionPool::StepForward); then the next item (or, when
    // nothing was kept, the empty order) is shown. True when the drill has ended and the
    // window should hide.
    bool NextItem(Direction direction);

    // Steps back one position (stays at 1) and shows that item, answer hidden.
    void PrevItem(Direction direction);

    // What the window shows.
    const std::string& Question() const { return question_; } // ST1
    const std::string& Answer() const { return answer_; }     // st2
    // The answer side of the card on show once revealed; differs from
    // Answer() only when a typed answer matched another item's.
    const std::string& CardAnswer() const { return cardAnswer_; }
    bool AnswerHighlighted() const { return highlighted_; } // st2 yellow, else button face
    bool NextEnabled() const { return nextEnabled_; }       // BitBtn2
    bool Revealed() const { return FRevealed != 0; }        // the answer of the item on show is out
    // Counters st3 (FCurrent) and st4 (the count); empty until the first ShowItem.
    const std::string& PositionText() const { return positionText_; }
    const std::string& CountText() const { return countText_; }
    // The English text of the current item, whole; empty when there is none.
    // Speech bounds itself by the length of the sound (speech::Voice).
    std::string SpeechText() const;

    // True while an item is marked in the current pass.
    bool CanSaveMarked() const { return pool_.MarkedCount() > 0; }

    // The items marked in the current pass that hold one text only, in pool
    // order: SaveMarkedAsLessons leaves them out, so the window asks first.
    // The texts stay valid until the pool changes.
    std::vector<PoolRow> HalfMarkedItems() const;

    // Keeps the items marked in the current pass as new lessons of course:
    // those read from word lessons as the next free word lesson, those from
    // phrase lessons as the next free phrase lesson, each in pool order
    // (lesson and line order). The numbers are storage::NextFreeLessonNumber
    // with the counted lessons of that kind (wordLessons, phraseLessons).
    // Each lesson is saved as the editor saves a new one: the course folder
    // is created when it is missing, only items with both texts are written
    // (storage::WriteLessonItems), and a lesson left with none is removed
    // again. An empty course name writes nothing. The drill and its marks
    // stay as they are. Raises StorageError; a lesson written before the
    // failure stays.
    SavedLessons SaveMarkedAsLessons(const std::string& course, std::int32_t wordLessons,
        std::int32_t phraseLessons) const;

    QuestionPool& Pool() { return pool_; }
    const QuestionPool& Pool() const { return pool_; }

private:
    // The grade of pool row r when its answer counts (see above).
    int GradeOf(std::int32_t r) const;
    // The item on show was revealed, asked as direction (first pass).
    void NoteReveal(Direction direction);
    // How the item on show is asked while the language choice is language.
    Direction AskedAs(Direction language) const;
    // Records row r unless it was recorded already or never revealed.
    void RecordRow(std::int32_t r);
    // Records every revealed row still open, then flushes the sink; the
    // first pass is then over.
    void EndFirstPass();
    // Runs a call of the sink, keeping its first failure of the drill.
    template <class Call> void UseSink(Call call);
    void StartDrill();

    QuestionPool pool_;
    // The design's own name, kept; the other members follow the plain-class
    // rule. 1 once the answer of the item on show is revealed.
    std::int32_t FRevealed = 0;
    bool nextEnabled_ = false;
    bool highlighted_ = false;
    std::string question_;
    std::string answer_;
    std::string cardAnswer_;
    std::string hint_;
    std::string positionText_;
    std::string countText_;
    std::optional<AnswerCheck> checked_;
    std::string typed_;

    AnswerSink* sink_ = nullptr;
    bool firstPass_ = false;
    // One byte for each row of the first pass (a drill may hold millions).
    struct RowState {
        std::uint8_t revealed : 1 = 0;
        std::uint8_t askedEnglish : 1 = 0; // how it was asked at the first reveal
        std::uint8_t recorded : 1 = 0;
        std::uint8_t typed : 2 = 0; // its first typed outcome + 1; 0: not typed
        // 0 none; 1..4 the grade given; kHinted a hint and no grade;
        // kHinted + 1, kHinted + 2 a hint and the grade 1 or 2 given.
        std::uint8_t grade : 3 = 0;
    };
    static_assert(sizeof(RowState) == 1);
    static constexpr std::uint8_t kHinted = 5;
    // The row's state during the first pass; nullptr otherwise.
    RowState* StateOf(std::int32_t r);
    const RowState* StateOf(std::int32_t r) const;
    std::vector<RowState> answered_;
    std::optional<storage::StorageError> failure_;
    bool failureTaken_ = false;
};

} // namespace drill
