// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question pool of a drill, its random order and the repeat passes. No
// window here: the flash-card state over it is DrillSession.
//
// Texts are the lesson files' bytes (Windows-1250) as they stand.
#include "drill/Direction.h"
#include "storage/LessonFiles.h"

#include "storage/ItemTable.h"

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace drill {

// The process-wide generator the drills draw from; the main window seeds it
// once at start-up. Everything runs on the UI thread: no locking.
using RandomEngine = std::mt19937;
RandomEngine& SharedRandom();

// One pool row as it stands; the texts stay valid until the pool changes.
struct PoolRow {
    std::string_view english;                              // field 1 of the lesson line
    std::string_view czech;                                // field 2
    bool marked = false;                                   // marked for the repeat pass
    storage::LessonKind kind = storage::LessonKind::Words; // the kind of lesson it was read from
    // How the row is asked; none: as the drill's language choice says at the
    // moment (a drill of lessons).
    std::optional<Direction> direction;

    // How the row is asked while the drill's language choice is language.
    Direction AskedAs(Direction language) const { return direction.value_or(language); }
};

// Fills order[1..count] with a uniform random permutation of 1..count
// (Fisher-Yates, linear time), growing order when needed. count <= 0 draws
// nothing; element 0 and the elements beyond count stay as they are.
void Shuffle(std::vector<std::int32_t>& order, std::int32_t count, RandomEngine& random);

// What the main window's drill options ask for.
struct PoolOptions {
    std::string course;  // folder of the course (file-system bytes)
    int first = 1;       // first lesson number
    int last = 1;        // last lesson number (a last below first reads first only)
    bool words = true;   // read .slo files
    bool phrases = true; // read .fra files
};

// A card handed to the pool as it is (the daily review's choice). Texts
// are lesson bytes.
struct PoolItem {
    std::string english;
    std::string czech;
    storage::LessonKind kind = storage::LessonKind::Words;
    std::optional<Direction> direction; // see PoolRow
};

class QuestionPool {
public:
    explicit QuestionPool(RandomEngine& random);

    // Reads the lessons first..last (for each number its words, then its
    // phrases, as the options ask), one pool row per line, replaces the pool
    // and draws a new order; FCurrent becomes 1. The course folder and the
    // lesson files are found in any letter case (storage::FindPath). Missing
    // lesson files, and a missing course folder, are passed over: a drill only
    // reads and creates nothing. An empty course name reads nothing: the pool
    // is then empty.
    // A lesson that exists but cannot be read raises StorageError and leaves
    // the pool, the order and the position as they were.
    void BuildPool(const PoolOptions& options);
    // Replaces the pool by these items; the first pass asks them in this
    // order (repeat passes draw theirs). FCurrent becomes 1. Raises
    // std::length_error past the arena's limit, leaving the pool as it was.
    void BuildPool(const std::vector<PoolItem>& items);

    // Keeps the marked rows, compacted in pool order, and clears their
    // marks; sets the count, goes back to position 1 and draws a new order.
    // True when any row was kept.
    bool StartRepeatPass();

    // Steps to the next position of the drill order. Stepping past the last
    // one ends the pass, and StartRepeatPass follows at once. False when that
    // pass kept nothing: the drill is over (the order is then empty).
    bool StepForward();
    // Steps back one position; at position 1 it stays.
    void StepBack();

    // Items of the current pass (FOrder[0]); equals RowCount().
    std::int32_t Count() const { return FOrder.empty() ? 0 : FOrder[0]; }
    // Rows of the pool (rows 1..RowCount()).
    std::int32_t RowCount() const { return static_cast<std::int32_t>(marks_.size()); }
    // Pool row r, 1 <= r <= RowCount().
    PoolRow Row(std::int32_t r) const;
    void SetMark(std::int32_t r, bool marked);
    // How many rows carry the mark now, that is in the current pass.
    std::int32_t MarkedCount() const { return marked_; }
    // The marked rows read from lessons of that kind, in pool order (lesson
    // and line order).
    std::vector<storage::Item> MarkedItems(storage::LessonKind kind) const;
    // The pool row shown at FCurrent, or 0 while there is none (empty order).
    std::int32_t CurrentRow() const;
    std::optional<PoolRow> CurrentItem() const;

    // The drill order: element 0 holds the count, elements 1..count the pool
    // rows in asked order. Only the pool writes it.
    const std::vector<std::int32_t>& Order() const { return FOrder; }
    // The position of the item on show, FCurrent: 1..Count() (1 while the
    // order is empty).
    std::int32_t Current() const { return FCurrent; }

private:
    // Draws a new order over rows 1..count (see Shuffle); FOrder[0] and
    // FCurrent stay.
    void ShuffleOrder(std::int32_t count);
    // Takes texts as the pool, with their flags (kPhrase, kOwnDirection,
    // kEnglishAsked); the first pass in a drawn order, or in pool order.
    enum class FirstPass { Shuffled, InOrder };
    void TakeRows(storage::ItemTable texts, std::vector<std::uint8_t> marks, FirstPass firstPass);

    // The design's own names, kept; the other members follow the plain-class
    // rule.
    std::vector<std::int32_t> FOrder{0};
    std::int32_t FCurrent = 1;
    static std::size_t Index(std::int32_t r) { return static_cast<std::size_t>(r - 1); }

    RandomEngine& random_;
    // Pool row r is item r - 1 of the table: the texts of all rows in one
    // arena, eight bytes of offsets and one byte of flags a row: the mark,
    // the kind of lesson and the row's own direction, if it has one.
    static constexpr std::uint8_t kMarked = 1;
    static constexpr std::uint8_t kPhrase = 2;
    static constexpr std::uint8_t kOwnDirection = 4;
    static constexpr std::uint8_t kEnglishAsked = 8; // with kOwnDirection
    storage::ItemTable texts_;
    std::vector<std::uint8_t> marks_;
    std::int32_t marked_ = 0; // rows with kMarked
};

} // namespace drill
