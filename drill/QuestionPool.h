#pragma once
// The question pool of a drill, its random order and the repeat passes.
// No window here: the drill window holds one QuestionPool and shows it.
#include "storage/LessonFiles.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace drill {

// The process-wide generator the drills draw from; the main window seeds it
// once at start-up.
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

    // Reads the lessons first..last (words, then phrases, for each number),
    // replaces the pool and draws a new order; FCurrent becomes 1. A lesson
    // that exists but cannot be read raises StorageError and leaves the pool,
    // the order and the position as they were.
    void BuildPool(const PoolOptions& options);

    // Fills FOrder[1..Count] with a uniform random permutation of 1..Count.
    void ShuffleOrder(std::int32_t Count);

    // Keeps the marked rows (in pool order), clears their marks, sets the
    // count and FCurrent := 1, draws a new order; true when any was kept.
    bool StartRepeatPass();

    std::int32_t Count() const { return FOrder.empty() ? 0 : FOrder[0]; }
    // Pool row r, 1 <= r <= Count().
    PoolRow& Row(std::int32_t r) { return rows_[static_cast<std::size_t>(r)]; }
    const PoolRow& Row(std::int32_t r) const { return rows_[static_cast<std::size_t>(r)]; }
    // The row shown at FCurrent, or nullptr while there is none.
    PoolRow* CurrentItem();

    // Element 0 holds the count, elements 1..count the pool rows in asked order.
    std::vector<std::int32_t> FOrder{0};
    std::int32_t FCurrent = 1;

private:
    RandomEngine& random_;
    std::vector<PoolRow> rows_{1}; // row 0 is not part of the pool
};

} // namespace drill
