// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of learning between days, on a course of 5,000 items with 100,000
// recorded answers (bench/ProgressCourse.h):
//   replaying every log and counting the due cards of the course (what the
//   context menu does to show its count), against the floor of reading the
//   same log bytes and splitting them into lines and fields;
//   recording one answer (one append to the log; the pass-end fsync apart);
//   "o": the daily review chosen (the due cards of both directions and the
//   day's new items) and its first card shown by the drill's session.
#include "bench/ProgressCourse.h"
#include "drill/DailyReview.h"
#include "drill/DrillSession.h"
#include "drill/ReviewHistory.h"
#include "drill/ReviewRecorder.h"
#include "storage/ReviewLog.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

const benchsupport::ProgressCourse& Course()
{
    static const benchsupport::ProgressCourse course;
    return course;
}

void BM_LogReadFloor(benchmark::State& state)
{
    const std::vector<std::string> paths = storage::ReviewLogPaths(Course().course());
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        std::size_t fields = 0;
        for (const std::string& path : paths) {
            std::string bytes;
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
                bytes.append(buffer.data(), static_cast<std::size_t>(n));
            ::close(fd);
            std::vector<std::string_view> split;
            for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
                const std::string_view line(bytes.data() + start, end - start);
                split.clear();
                for (std::size_t from = 0, tab;; from = tab + 1) {
                    tab = line.find('\t', from);
                    split.push_back(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
                    if (tab == std::string_view::npos)
                        break;
                }
                fields += split.size();
            }
        }
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(BM_LogReadFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReplayAndCountDue(benchmark::State& state)
{
    const benchsupport::ProgressClock clock;
    std::int32_t due = 0;
    for (auto _ : state) {
        const drill::ReviewHistory history = drill::ReviewHistory::Load(Course().course(), clock);
        const auto lessons = storage::ReadCourseLessons(Course().course(), true, true).lessons;
        due = drill::CountDailyReview(history, lessons, history.Today(), drill::kDefaultNewItems).due;
        benchmark::DoNotOptimize(due);
    }
    state.counters["due"] = due;
    state.counters["answers"] = benchsupport::kProgressAnswers;
}
BENCHMARK(BM_ReplayAndCountDue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DailyReviewFirstCard(benchmark::State& state)
{
    const benchsupport::ProgressClock clock;
    drill::RandomEngine random(1);
    drill::DrillSession session(random);
    std::size_t cards = 0;
    for (auto _ : state) {
        const drill::ReviewHistory history = drill::ReviewHistory::Load(Course().course(), clock);
        const auto lessons = storage::ReadCourseLessons(Course().course(), true, true).lessons;
        const drill::ReviewChoice choice = drill::ChooseDailyReview(history, lessons, history.Today(),
            drill::kDefaultNewItems, drill::Direction::Czech);
        session.BuildPool(choice.items, drill::Direction::Czech);
        cards = choice.items.size();
        benchmark::DoNotOptimize(session.Question());
    }
    state.counters["cards"] = static_cast<double>(cards);
}
BENCHMARK(BM_DailyReviewFirstCard)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecordOneAnswer(benchmark::State& state)
{
    benchsupport::BenchFolder root;
    ::setenv("XDG_STATE_HOME", root.path().c_str(), 1);
    const std::string course = root / "Bench";
    ::mkdir(course.c_str(), 0777);
    const benchsupport::ProgressClock clock;
    drill::ReviewRecorder recorder(course, clock);
    const std::string english = benchsupport::ProgressEnglish(1, 1);
    const std::string czech = benchsupport::ProgressCzech(1);
    const drill::Answer answer{storage::LessonKind::Words, drill::Direction::Czech, 3, english, czech};
    recorder.Record(answer); // makes the log and the device id
    for (auto _ : state)
        recorder.Record(answer);
    recorder.Flush();
}
BENCHMARK(BM_RecordOneAnswer)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
