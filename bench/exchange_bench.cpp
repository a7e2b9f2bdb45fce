// SPDX-License-Identifier: GPL-3.0-or-later
// Courses in and out, 50,000 items in each format:
//  - importing a file into new lessons, against saving the same items as the
//    same lessons with WriteLessonItems (both from an empty course folder at
//    every iteration);
//  - reading a file to import, against reading its bytes and splitting them
//    at line ends;
//  - exporting the course's lessons to a file, against one write and flush
//    of the same bytes.
#include "bench/BenchFolder.h"
#include "exchange/CourseExport.h"
#include "exchange/ImportFile.h"
#include "storage/LessonFiles.h"
#include "text/Encoding.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kItems = 50'000;
constexpr int kLessonSize = 50;

// Word-like texts with Czech letters, some with spaces and commas, so that
// the CSV has quoted fields.
std::string MadeText(std::mt19937& random, bool czech)
{
    static const char* const kSyllables[] = {"ka", "to", "ře", "mi", "lo", "št", "va", "ně", "dů", "pe", "ra", "zi"};
    static const char* const kEnglish[] = {"th", "ing", "ou", "er", "st", "an", "re", "wa", "ly", "ch", "ea", "o"};
    std::string text;
    const int count = 2 + static_cast<int>(random() % 5);
    for (int i = 0; i < count; ++i) {
        text += (czech ? kSyllables : kEnglish)[random() % 12];
        if (random() % 23 == 0)
            text += random() % 2 ? ", " : " ";
    }
    return text;
}

struct ImportData {
    benchsupport::BenchFolder folder;
    std::vector<std::vector<storage::Item>> lessons; // Windows-1250, as saved
    std::vector<std::string> files;                  // by exchange::ExportFormat
    std::vector<exchange::CourseLesson> export_;
    std::string course;

    ImportData()
        : course(folder / "kurz")
    {
        std::mt19937 random(29);
        for (int n = 0; n < kItems / kLessonSize; ++n) {
            exchange::CourseLesson lesson;
            lesson.number = n + 1;
            std::vector<storage::Item> items;
            for (int i = 0; i < kLessonSize; ++i) {
                const std::string english = MadeText(random, false);
                const std::string czech = text::ToAnsi(QString::fromStdString(MadeText(random, true)));
                items.push_back({english, czech});
                lesson.items.Append(english, czech);
            }
            lessons.push_back(std::move(items));
            export_.push_back(std::move(lesson));
        }
        for (const exchange::ExportFormat format :
            {exchange::ExportFormat::Kvtml, exchange::ExportFormat::Csv, exchange::ExportFormat::AnkiText}) {
            const std::string path = folder / ("items" + exchange::ExportSuffix(format).toStdString());
            std::ofstream(path, std::ios::binary) << exchange::FormatExport(export_, format, QStringLiteral("Kurz"));
            files.push_back(path);
        }
    }

    static ImportData& Get()
    {
        static ImportData data;
        return data;
    }

    void EmptyCourse() const
    {
        fs::remove_all(course);
        fs::create_directory(course);
    }
};

void BM_Import(benchmark::State& state)
{
    ImportData& data = ImportData::Get();
    const std::string& file = data.files[static_cast<std::size_t>(state.range(0))];
    exchange::ImportChoice choice;
    choice.lessonSize = kLessonSize;
    for (auto _ : state) {
        state.PauseTiming();
        data.EmptyCourse();
        state.ResumeTiming();
        const exchange::ImportedItems items = exchange::ReadImportFile(file);
        choice.header = items.SuggestHeader();
        exchange::ImportResult result;
        exchange::WriteImportedLessons(data.course, storage::LessonKind::Words, items, choice, result);
        if (result.items != kItems || result.lessons != kItems / kLessonSize)
            state.SkipWithError("wrong count");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}
// 0: KVTML, 1: CSV, 2: Anki's text (exchange::ExportFormat).
BENCHMARK(BM_Import)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same items saved as the same lessons.
void BM_SaveLessonsFloor(benchmark::State& state)
{
    ImportData& data = ImportData::Get();
    for (auto _ : state) {
        state.PauseTiming();
        data.EmptyCourse();
        state.ResumeTiming();
        for (std::size_t n = 0; n < data.lessons.size(); ++n)
            storage::WriteLessonItems(data.course + "/" + std::to_string(n + 1) + ".slo", data.lessons[n]);
    }
}
BENCHMARK(BM_SaveLessonsFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the file alone, with no lesson written.
void BM_ReadImport(benchmark::State& state)
{
    const ImportData& data = ImportData::Get();
    const std::string& file = data.files[static_cast<std::size_t>(state.range(0))];
    for (auto _ : state) {
        const exchange::ImportedItems items = exchange::ReadImportFile(file);
        if (items.ItemCount(exchange::ImportChoice{.header = items.SuggestHeader()}) != kItems)
            state.SkipWithError("wrong count");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_ReadImport)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same file read whole and split at its line ends.
void BM_ReadSplitFloor(benchmark::State& state)
{
    const ImportData& data = ImportData::Get();
    const std::string& file = data.files[static_cast<std::size_t>(state.range(0))];
    std::vector<std::string_view> lines;
    for (auto _ : state) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st;
        ::fstat(fd, &st);
        std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
        std::size_t used = 0;
        for (ssize_t n; (n = ::read(fd, bytes.data() + used, bytes.size() - used)) > 0;)
            used += static_cast<std::size_t>(n);
        ::close(fd);
        bytes.resize(used);
        lines.clear();
        for (std::size_t start = 0; start < bytes.size();) {
            std::size_t lf = bytes.find('\n', start);
            if (lf == std::string::npos)
                lf = bytes.size();
            lines.emplace_back(bytes.data() + start, lf - start);
            start = lf + 1;
        }
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_ReadSplitFloor)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Exporting the lessons: the file's bytes made and written as the program
// writes them (atomically, flushed).
void BM_Export(benchmark::State& state)
{
    const ImportData& data = ImportData::Get();
    const auto format = static_cast<exchange::ExportFormat>(state.range(0));
    const std::string path = data.folder / ("export" + exchange::ExportSuffix(format).toStdString());
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string bytes = exchange::FormatExport(data.export_, format, QStringLiteral("Kurz"));
        exchange::WriteExportFile(path, bytes, true);
        size = bytes.size();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: one write of the same bytes over the old file, and a flush.
void BM_WriteFlushFloor(benchmark::State& state)
{
    const ImportData& data = ImportData::Get();
    const auto format = static_cast<exchange::ExportFormat>(state.range(0));
    const std::string bytes = exchange::FormatExport(data.export_, format, QStringLiteral("Kurz"));
    const std::string path = data.folder / ("floor" + exchange::ExportSuffix(format).toStdString());
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            state.SkipWithError("short write");
        ::fsync(fd);
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_WriteFlushFloor)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
