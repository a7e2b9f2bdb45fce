#pragma once
// The question pool of a drill, its random order and the repeat passes, and
// the flash-card state that the drill window shows. No window here: the drill
// window holds one DrillSession (or a bare QuestionPool) and renders it.
//
// Texts are the lesson files' bytes (Windows-1250) as they stand.
#include "storage/LessonFiles.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace drill {

// The process-wide generator the drills draw from; the main window seeds it
// once at start-up. Everything runs on the UI thread: no locking.
using RandomEngine = std::mt19937;
RandomEngine& SharedRandom();

struct PoolRow {
    std::string english; // field 1 of the lesson line
    std::string czech;   // field 2
    std::string mark;    // "x" while marked for the repeat pass
};

// What the main window's drill options ask for.
struct PoolOptions {
    std::string course;  // folder of the course (file-system bytes)
    int first = 1;       // first lesson number
    int last = 1;        // last lesson number (a last below first reads first only)
    bool words = true;   // read .slo files
    bool phrases = true; // read .fra files
};

class QuestionPool {
public:
    explicit QuestionPool(RandomEngine& random);

    // Reads the lessons first..last (for each number its words, then its
    // phrases, as the options ask), one pool row per line, replaces the pool
    // and draws a new order; FCurrent becomes 1. Missing lesson files are
    // passed over; the course folder is created when it is missing. An empty
    // course name reads nothing and creates nothing: the pool is then empty.
    // A lesson that exists but cannot be read raises StorageError and leaves
    // the pool, the order and the position as they were.
    void BuildPool(const PoolOptions& options);

    // Fills FOrder[1..Count] with a uniform random permutation of 1..Count
    // (Fisher-Yates, linear time), growing FOrder when needed. Count <= 0
    // draws nothing. Changes neither FOrder[0] nor FCurrent.
    void ShuffleOrder(std::int32_t Count);

    // Keeps the marked rows (mark exactly "x"), compacted in pool order, and
    // clears their marks; sets the count, FCurrent := 1, and draws a new
    // order. True when any row was kept.
    bool StartRepeatPass();

    // Items of the current pass (FOrder[0]); equals RowCount().
    std::int32_t Count() const { return FOrder.empty() ? 0 : FOrder[0]; }
    // Rows of the pool (rows 1..RowCount()).
    std::int32_t RowCount() const { return static_cast<std::int32_t>(rows_.size()) - 1; }
    // Pool row r, 1 <= r <= RowCount().
    PoolRow& Row(std::int32_t r) { return rows_[static_cast<std::size_t>(r)]; }
    const PoolRow& Row(std::int32_t r) const { return rows_[static_cast<std::size_t>(r)]; }
    // The row shown at FCurrent, or nullptr while there is none (empty order).
    PoolRow* CurrentItem();
    const PoolRow* CurrentItem() const;

    // Element 0 holds the count, elements 1..count the pool rows in asked order.
    std::vector<std::int32_t> FOrder{0};
    std::int32_t FCurrent = 1;

private:
    RandomEngine& random_;
    std::vector<PoolRow> rows_{1}; // row 0 is not part of the pool
};

// The language of the question: the index of the main window's RG3.
enum class Direction {
    Czech = 0,  // "Česky": the question is the Czech text, the answer the English
    English = 1 // "Anglicky": the question is the English text, the answer the Czech
};

// The flash-card window's state machine over a QuestionPool: what the question
// line, the answer line, its colour, the counters and the next button show.
// The window calls one action per event and then renders the getters; the
// direction is passed in on every call, so RG3 is read afresh each time.
//
//   "Test"                        BuildPool(options, direction)
//   answer line click, space, o   RevealOrMark(direction)
//   next button, right arrow, d   if (NextItem(direction)) hide the window
//   previous button, left, p      PrevItem(direction)
//   speak button                  speak SpeechText() unless it is empty
//
// NextItem does nothing while NextEnabled() is false, so keys may call it
// unconditionally.
class DrillSession {
public:
    explicit DrillSession(RandomEngine& random = SharedRandom());

    // Builds the pool (see QuestionPool::BuildPool) and shows its first item.
    // On StorageError nothing changes, neither the pool nor what is shown.
    void BuildPool(const PoolOptions& options, Direction direction);

    // Shows the current item with its answer hidden: question by direction,
    // answer empty, button-face colour, counters, next button disabled.
    void ShowItem(Direction direction);

    // First call on a shown item reveals the answer (the side opposite to the
    // direction given now); each later call toggles the item's mark "x" and
    // the colour with it (set: yellow, cleared: button face). With no current
    // item the answer is empty and later calls only toggle the colour.
    // Enables the next button.
    void RevealOrMark(Direction direction);

    // Steps forward (only while NextEnabled()). Past the last position the
    // pass ends: StartRepeatPass; then the next item (or, when nothing was
    // kept, the empty order) is shown. True when the drill has ended and the
    // window should hide.
    bool NextItem(Direction direction);

    // Steps back one position (stays at 1) and shows that item, answer hidden.
    void PrevItem(Direction direction);

    // What the window shows.
    const std::string& Question() const { return question_; } // ST1
    const std::string& Answer() const { return answer_; }     // st2
    bool AnswerHighlighted() const { return highlighted_; }   // st2 yellow, else button face
    bool NextEnabled() const { return nextEnabled_; }         // BitBtn2
    bool Revealed() const { return FRevealed != 0; }
    // Counters st3 (FCurrent) and st4 (the count); empty until the first ShowItem.
    const std::string& PositionText() const { return positionText_; }
    const std::string& CountText() const { return countText_; }
    // The English text of the current item; empty when there is none.
    std::string SpeechText() const;

    QuestionPool& Pool() { return pool_; }
    const QuestionPool& Pool() const { return pool_; }

private:
    QuestionPool pool_;
    std::int32_t FRevealed = 0; // 1 once the answer of the item on show is revealed
    bool nextEnabled_ = false;
    bool highlighted_ = false;
    std::string question_;
    std::string answer_;
    std::string positionText_;
    std::string countText_;
};

} // namespace drill
