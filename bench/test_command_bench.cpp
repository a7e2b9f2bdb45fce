// SPDX-License-Identifier: GPL-3.0-or-later
// "Test" on a course of 1,000 lessons of 50 items (50,000 items): from the
// click to the first item shown in the drill window, against the storage
// floor measured in the same binary (reading the same files whole and
// splitting them at LF).
#include "bench/BenchFolder.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "widgets/Controls.h"
#include "widgets/SpinEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Together these make a course of 1,000 × 50 = 50,000 items, and kLessons is also the highest
// lesson the form is given below.
constexpr int kLessons = 1000;
constexpr int kItems = 50;

struct Course {
    // Members are built before the constructor body runs, so root is in place before the body
    // writes its files by relative paths into the current folder.
    benchsupport::BenchFolder root{benchsupport::BenchFolder::Chdir::Yes};

    Course()
    {
        // The course list names one course, Bench, with a CRLF line end.
        std::ofstream("dir.txt", std::ios::binary) << "Bench\r\n";
        fs::create_directory("Bench");
        for (int lesson = 1; lesson <= kLessons; ++lesson) {
            std::ofstream out("Bench/" + std::to_string(lesson) + ".slo", std::ios::binary);
            // Each line pairs an English and a Czech half at ';' and ends in CRLF; the lesson and
            // item numbers make every line distinct.
            for (int item = 0; item < kItems; ++item)
                out << "word " << lesson << '-' << item << ";slov\xed\xe8ko " << item << "\r\n";
        }
    }
};

// A function-local static is built on the first call only, so both benchmarks share one course and
// its generation stays out of the timed loops.
Course& SharedCourse()
{
    static Course course;
    return course;
}

void BM_StorageFloor(benchmark::State& state)
{
    SharedCourse();
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        std::vector<std::string_view> lines;
        std::vector<std::string> files;
        // The reserve keeps files from reallocating, so the views in lines that point into earlier
        // strings stay valid.
        files.reserve(kLessons);
        for (int lesson = 1; lesson <= kLessons; ++lesson) {
            const int fd = ::open(("Bench/" + std::to_string(lesson) + ".slo").c_str(), O_RDONLY | O_CLOEXEC);
            std::string& bytes = files.emplace_back();
            for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
                bytes.append(buffer.data(), static_cast<std::size_t>(n));
            ::close(fd);
            // Only LF-terminated lines are kept: bytes after the last LF are dropped, and each
            // view keeps its CR.
            for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
                lines.emplace_back(bytes.data() + start, end - start);
        }
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_StorageFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TestClickToFirstItem(benchmark::State& state)
{
    SharedCourse();
    TForm1 form;
    // The form is shown and set once, outside the timed loop; ELe1 and Ele2 get 1 and kLessons
    // after their maxima are raised to kLessons.
    form.show();
    form.RG2->setItemIndex(0);
    form.ELe1->setMaxValue(kLessons);
    form.ELe1->setText("1");
    form.RG1->setItemIndex(1);
    form.Ele2->setMaxValue(kLessons);
    form.Ele2->setText(QString::number(kLessons));
    for (auto _ : state) {
        // Each iteration is one click, and then one pass of the event queue, so the time covers
        // the click through the first painted item.
        QTest::mouseClick(form.Button5, Qt::LeftButton);
        QApplication::processEvents(); // the drill window paints its first item
    }
    state.counters["items"] = static_cast<double>(kLessons * kItems);
}
BENCHMARK(BM_TestClickToFirstItem)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
