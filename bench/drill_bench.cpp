// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the drill core:
//   BuildPool over a course of 1,000 word lessons of 50 lines (50,000 items),
//   words only and with both kinds asked (every phrase file then missing),
//   against the storage floor: ReadLessonItems of the same 1,000 files into
//   one table;
//   ShuffleOrder at 10,000 / 100,000 / 1,000,000 items (linear: 10x the items,
//   about 10x the time);
//   CheckAnswer of a wrong answer of 100 letters against the floor of any
//   alignment, a bare two-row Levenshtein distance of the same texts; and of
//   texts of 1,000 and 10,000 letters with nothing alike (10x the letters,
//   about the same time: only the first 1,000 are aligned letter by letter).
// The course is generated in a temporary folder, removed at exit.
#include "bench/BenchFolder.h"
#include "drill/AnswerCheck.h"
#include "drill/QuestionPool.h"
#include "storage/LessonFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kLessons = 1000;
constexpr int kLinesPerLesson = 50;

class CourseOnDisk {
public:
    CourseOnDisk()
    {
        course_ = root_ / "kurz";
        fs::create_directory(course_);
        for (int n = 1; n <= kLessons; ++n) {
            std::ofstream out(course_ + "/" + std::to_string(n) + ".slo", std::ios::binary);
            for (int i = 1; i <= kLinesPerLesson; ++i)
                out << "word " << n << '.' << i << ";slovo \xe8\xed\x9a" << n << '.' << i << "\r\n";
            if (!out)
                throw std::runtime_error("cannot write the course");
        }
    }
    const std::string& course() const { return course_; }

private:
    benchsupport::BenchFolder root_;
    std::string course_;
};

const CourseOnDisk& Course()
{
    static const CourseOnDisk course;
    return course;
}

void BM_StorageFloor(benchmark::State& state)
{
    const std::string& course = Course().course();
    for (auto _ : state) {
        storage::ItemTable items;
        for (int n = 1; n <= kLessons; ++n)
            storage::ReadLessonItems(storage::LessonFileName(course, std::to_string(n), storage::LessonKind::Words),
                items);
        benchmark::DoNotOptimize(items);
    }
    state.SetItemsProcessed(state.iterations() * kLessons * kLinesPerLesson);
}
BENCHMARK(BM_StorageFloor)->Unit(benchmark::kMillisecond);

void BM_BuildPool(benchmark::State& state)
{
    const bool both = state.range(0) != 0;
    drill::RandomEngine random(1);
    drill::QuestionPool pool(random);
    const drill::PoolOptions options{Course().course(), 1, kLessons, true, both};
    for (auto _ : state) {
        pool.BuildPool(options);
        benchmark::DoNotOptimize(pool.Order().data());
    }
    if (pool.Count() != kLessons * kLinesPerLesson)
        state.SkipWithError("wrong item count");
    state.SetLabel(both ? "words+phrases" : "words");
    state.SetItemsProcessed(state.iterations() * kLessons * kLinesPerLesson);
}
BENCHMARK(BM_BuildPool)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ShuffleOrder(benchmark::State& state)
{
    const auto count = static_cast<std::int32_t>(state.range(0));
    drill::RandomEngine random(1);
    std::vector<std::int32_t> order(static_cast<std::size_t>(count) + 1); // allocated outside the timing
    for (auto _ : state) {
        drill::Shuffle(order, count, random);
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
}
BENCHMARK(BM_ShuffleOrder)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// Two texts of n letters that share about every other one.
std::pair<std::string, std::string> TypedPair(std::size_t n)
{
    std::string expected, typed;
    std::uint32_t x = 1;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        expected.push_back(static_cast<char>('a' + (x >> 16) % 26));
        typed.push_back(x >> 30 ? expected.back() : static_cast<char>('a' + (x >> 8) % 26));
    }
    return {expected, typed};
}

void BM_CheckAnswer(benchmark::State& state)
{
    const auto [expected, typed] = TypedPair(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(drill::CheckAnswer(expected, typed));
    if (drill::CheckAnswer(expected, typed).outcome != drill::TypedOutcome::Wrong)
        state.SkipWithError("the texts should differ");
}
BENCHMARK(BM_CheckAnswer)->Arg(100)->Unit(benchmark::kMicrosecond);

// The least an edit distance costs: the bare two-row table, no folding, no
// alternatives, no way back through it.
void BM_LevenshteinFloor(benchmark::State& state)
{
    const auto [a, b] = TypedPair(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint16_t> row(b.size() + 1), next(b.size() + 1);
    for (auto _ : state) {
        for (std::size_t j = 0; j <= b.size(); ++j)
            row[j] = static_cast<std::uint16_t>(j);
        for (std::size_t i = 1; i <= a.size(); ++i) {
            next[0] = static_cast<std::uint16_t>(i);
            for (std::size_t j = 1; j <= b.size(); ++j) {
                const int best = std::min(std::min(row[j], next[j - 1]) + 1, row[j - 1] + (a[i - 1] != b[j - 1]));
                next[j] = static_cast<std::uint16_t>(best);
            }
            std::swap(row, next);
        }
        benchmark::DoNotOptimize(row[b.size()]);
    }
}
BENCHMARK(BM_LevenshteinFloor)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_CheckLongAnswer(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string expected(n, 'a');
    const std::string typed(n, 'b');
    for (auto _ : state)
        benchmark::DoNotOptimize(drill::CheckAnswer(expected, typed));
}
BENCHMARK(BM_CheckLongAnswer)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
