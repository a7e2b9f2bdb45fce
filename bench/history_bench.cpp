// SPDX-License-Identifier: GPL-3.0-or-later
// The learning history of a lifetime: a course of 50,000 items (100,000
// cards) with 1,000,000 recorded answers, and the same items with 100,000
// (made by bench/make_history_course.py):
//   the first replay of every log, against the floor of reading the same
//   bytes and recording where each field of each line lies;
//   the context menu's count when the course is first asked and when it is
//   asked again with the files unchanged (what a second right-click does);
//   the daily review's choice after a menu has been shown ("o").
#include "bench/BenchFolder.h"
#include "drill/Clock.h"
#include "drill/CourseState.h"
#include "drill/DailyReview.h"
#include "drill/ReviewHistory.h"
#include "storage/ReviewLog.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// 2026-12-14T10:00:00Z.
constexpr std::int64_t kNow = 1797242400;

class BenchClock final : public drill::Clock {
public:
    std::int64_t Now() const override { return kNow; }
    std::int64_t UtcOffset(std::int64_t) const override { return 3600; }
};

class HistoryCourse {
public:
    explicit HistoryCourse(int answers)
    {
        course_ = root_ / "Kurz";
        const std::string command = "python3 '" LEXIDRIL_SOURCE_DIR "/bench/make_history_course.py' '" + course_
            + "' --items 50000 --answers " + std::to_string(answers) + " --now " + std::to_string(kNow);
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("cannot make the course: " + command);
    }
    const std::string& course() const { return course_; }

private:
    benchsupport::BenchFolder root_;
    std::string course_;
};

const HistoryCourse& Course(int answers)
{
    static const HistoryCourse small(100000);
    static const HistoryCourse large(1000000);
    return answers == 100000 ? small : large;
}

// Reads every log and records where each of its lines' fields starts.
void BM_HistoryFloor(benchmark::State& state)
{
    const std::vector<std::string> paths = storage::ReviewLogPaths(Course(static_cast<int>(state.range(0))).course());
    std::vector<char> buffer(256 * 1024);
    std::vector<std::uint64_t> fields;
    // Room for every field's place, as the replay sets aside room for its
    // answers: the floor pays no growth.
    fields.reserve(static_cast<std::size_t>(state.range(0)) * 7);
    for (auto _ : state) {
        fields.clear();
        for (const std::string& path : paths) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            std::uint64_t offset = 0;
            fields.push_back(0);
            for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;
                 offset += static_cast<std::uint64_t>(n)) {
                const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
                for (std::size_t at = 0; (at = bytes.find_first_of("\t\n", at)) != std::string_view::npos; ++at)
                    fields.push_back(offset + at + 1);
            }
            ::close(fd);
        }
        benchmark::DoNotOptimize(fields.data());
    }
    state.counters["fields"] = static_cast<double>(fields.size());
}
BENCHMARK(BM_HistoryFloor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HistoryFirstReplay(benchmark::State& state)
{
    const std::string& course = Course(static_cast<int>(state.range(0))).course();
    const BenchClock clock;
    std::size_t cards = 0;
    for (auto _ : state) {
        const drill::ReviewHistory history = drill::ReviewHistory::Load(course, clock);
        cards = history.CardCount();
        benchmark::DoNotOptimize(cards);
    }
    state.counters["cards"] = static_cast<double>(cards);
}
BENCHMARK(BM_HistoryFirstReplay)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worker's count when the menu first asks: logs, lessons, choice.
void BM_MenuFirstCount(benchmark::State& state)
{
    const std::string& course = Course(1000000).course();
    const BenchClock clock;
    std::int32_t due = 0;
    for (auto _ : state) {
        drill::CourseState courseState(clock);
        courseState.Refresh(course);
        due = courseState.Choice(drill::kDefaultNewItems, drill::Direction::Czech).counts.Asked();
        benchmark::DoNotOptimize(due);
    }
    state.counters["due"] = due;
}
BENCHMARK(BM_MenuFirstCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// A second right-click: the files' stamps looked at, the count taken as made.
void BM_MenuSecondCount(benchmark::State& state)
{
    const std::string& course = Course(1000000).course();
    const BenchClock clock;
    drill::CourseState courseState(clock);
    courseState.Refresh(course);
    courseState.Choice(drill::kDefaultNewItems, drill::Direction::Czech);
    for (auto _ : state) {
        const bool current = courseState.Current(course);
        const drill::ReviewChoice* choice = courseState.CachedChoice(drill::kDefaultNewItems, drill::Direction::Czech);
        if (!current || choice == nullptr)
            state.SkipWithError("the count was made again");
        benchmark::DoNotOptimize(choice);
    }
}
BENCHMARK(BM_MenuSecondCount)->Unit(benchmark::kMillisecond)->UseRealTime();

// "o" after the menu: the state brought up to date and the choice taken.
void BM_ReviewAfterMenu(benchmark::State& state)
{
    const std::string& course = Course(1000000).course();
    const BenchClock clock;
    drill::CourseState courseState(clock);
    courseState.Refresh(course);
    courseState.Choice(drill::kDefaultNewItems, drill::Direction::Czech);
    std::size_t items = 0;
    for (auto _ : state) {
        courseState.Refresh(course);
        items = courseState.Choice(drill::kDefaultNewItems, drill::Direction::Czech).items.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_ReviewAfterMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
