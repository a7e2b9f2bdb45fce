// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the drill core:
//   BuildPool over a course of 1,000 word lessons of 50 lines (50,000 items),
//   words only and with both kinds asked (every phrase file then missing),
//   against the storage floor: ReadLessonItems of the same 1,000 files into
//   one table;
//   ShuffleOrder at 10,000 / 100,000 / 1,000,000 items (linear: 10x the items,
//   about 10x the time).
// The course is generated in a temporary folder, removed at exit.
#include "bench/BenchFolder.h"
#include "drill/QuestionPool.h"
#include "storage/LessonFiles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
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

} // namespace

BENCHMARK_MAIN();
