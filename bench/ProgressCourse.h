// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The course the learning-progress benchmarks use: 100 word lessons of 50
// items (5,000 items, 10,000 cards) and 100,000 recorded answers spread over
// a year, in the logs of two devices, in a temporary folder.
#include "bench/BenchFolder.h"
#include "drill/Clock.h"
#include "storage/ReviewLog.h"
#include "storage/Windows1250.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace benchsupport {

// WriteProgressCourse fills a given folder with the lessons and two answer logs, and
// ProgressCourse owns a fresh BenchFolder and writes that course into its "Bench" subfolder on
// construction. ProgressClock pins the clock to the same kProgressNow the logs end at, so the
// benchmarks see the same history on every run.
constexpr int kProgressLessons = 100;
constexpr int kProgressItems = 50;
constexpr int kProgressAnswers = 100000;
// 2026-12-14T10:00:00Z.
constexpr std::int64_t kProgressNow = 1797242400;

class ProgressClock final : public drill::Clock {
public:
    // Every call gives the same instant and the same one-hour offset, whatever instant is asked
    // about.
    std::int64_t Now() const override { return kProgressNow; }
    std::int64_t UtcOffset(std::int64_t) const override { return 3600; }
};

inline std::string ProgressEnglish(int lesson, int item)
{
    return "word " + std::to_string(lesson) + "-" + std::to_string(item);
}
inline std::string ProgressCzech(int item)
{
    // Single-byte text written as is into the lesson files; the logs get it only after
    // storage::ToUtf8.
    return "slov\xed\xe8ko " + std::to_string(item);
}

// Writes the course into the folder course (made here).
inline void WriteProgressCourse(const std::string& course)
{
    std::filesystem::create_directories(course + "/.lexidril");
    for (int lesson = 1; lesson <= kProgressLessons; ++lesson) {
        std::ofstream out(course + "/" + std::to_string(lesson) + ".slo", std::ios::binary);
        for (int item = 0; item < kProgressItems; ++item)
            out << ProgressEnglish(lesson, item) << ';' << ProgressCzech(item) << "\r\n";
    }
    {
        std::ofstream laptop(course + "/.lexidril/reviews-laptop.tsv", std::ios::binary);
        std::ofstream desktop(course + "/.lexidril/reviews-desktop.tsv", std::ios::binary);
        // A fixed seed, so every run writes identical logs.
        std::mt19937 random(1);
        std::uniform_int_distribution<int> lesson(1, kProgressLessons);
        std::uniform_int_distribution<int> item(0, kProgressItems - 1);
        std::uniform_int_distribution<int> grade(0, 4);
        // The answers fall evenly over the year before now: answer i is at start + i * 31,536,000
        // / 100,000 seconds, e.g. i = 50,000 is 15,768,000 s after start. The product needs 64
        // bits, since 99,999 * 31,536,000 overflows int.
        const std::int64_t start = kProgressNow - 365LL * 86400;
        for (int i = 0; i < kProgressAnswers; ++i) {
            const int l = lesson(random);
            const int k = item(random);
            const std::string english = storage::ToUtf8(ProgressEnglish(l, k));
            const std::string czech = storage::ToUtf8(ProgressCzech(k));
            // About one answer in five gets grade 1, the rest 3; the flag alternates with i, and
            // every third answer goes to the desktop log.
            const storage::ReviewLine line{start + static_cast<std::int64_t>(i) * 365 * 86400 / kProgressAnswers,
                storage::LessonKind::Words, (i & 1) != 0, grade(random) == 0 ? 1 : 3, english, czech};
            (i % 3 == 0 ? desktop : laptop) << storage::FormatReviewLine(line);
        }
        // Stream failure is sticky, so one check after the loop catches any failed write.
        if (!laptop || !desktop)
            throw std::runtime_error("cannot write the logs");
    }
}

class ProgressCourse {
public:
    explicit ProgressCourse(BenchFolder::Chdir chdir = BenchFolder::Chdir::No)
        : root_(chdir)
        , course_(root_ / "Bench")
    {
        WriteProgressCourse(course_);
    }
    const std::string& course() const { return course_; }

private:
    // Declared before course_, whose initializer reads it.
    BenchFolder root_;
    std::string course_;
};

} // namespace benchsupport
