// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the desktop reminder ("lexidril --remind"), which counts without
// writing:
//   the day's work of one course of 5,000 items and 100,000 answers
//   (bench/ProgressCourse.h), against the count the context menu makes of
//   the same course by the reads that may write (the floor it must keep);
//   the whole list of ten such courses, as the reminder reads it at login
//   (reported per course).
#include "bench/ProgressCourse.h"
#include "desktop/CourseWorkList.h"
#include "drill/DailyReview.h"
#include "drill/DayWork.h"
#include "drill/ReviewHistory.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const benchsupport::ProgressClock kClock;
constexpr int kCourses = 10;

const benchsupport::ProgressCourse& Course()
{
    static const benchsupport::ProgressCourse course;
    return course;
}

void BM_CountDayWork(benchmark::State& state)
{
    for (auto _ : state) {
        const drill::DayWork work = drill::CountDayWork(Course().course(), kClock, drill::kDefaultNewItems);
        if (!work.Any())
            throw std::logic_error("nothing due");
        benchmark::DoNotOptimize(work);
    }
}
BENCHMARK(BM_CountDayWork)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same count from the reads the program's own windows use.
void BM_CountByTheWindowsReads(benchmark::State& state)
{
    for (auto _ : state) {
        const drill::ReviewHistory history = drill::ReviewHistory::Load(Course().course(), kClock);
        const auto lessons = storage::ReadCourseLessons(Course().course(), true, true).lessons;
        benchmark::DoNotOptimize(drill::CountDayWork(history, lessons, drill::kDefaultNewItems));
    }
}
BENCHMARK(BM_CountByTheWindowsReads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RemindTenCourses(benchmark::State& state)
{
    const benchsupport::BenchFolder data(benchsupport::BenchFolder::Chdir::Yes);
    {
        std::ofstream list("dir.txt", std::ios::binary);
        for (int i = 1; i <= kCourses; ++i) {
            const std::string name = "Kurz " + std::to_string(i);
            benchsupport::WriteProgressCourse(name);
            list << name << "\r\n";
        }
    }
    for (auto _ : state) {
        const std::vector<desktop::CourseWork> courses = desktop::CountCourses(kClock);
        if (courses.size() != kCourses)
            throw std::logic_error("a course was not counted");
        benchmark::DoNotOptimize(courses);
    }
}
BENCHMARK(BM_RemindTenCourses)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
