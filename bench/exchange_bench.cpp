// SPDX-License-Identifier: GPL-3.0-or-later
// Importing a file of 50,000 items into new lessons, in each format, against
// the floor: saving the same items as the same lessons with WriteLessonItems.
// Both start from an empty course folder at every iteration.
#include "bench/BenchFolder.h"
#include "exchange/CourseExport.h"
#include "exchange/ImportFile.h"
#include "storage/LessonFiles.h"
#include "text/Encoding.h"

#include <benchmark/benchmark.h>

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
    std::string course;

    ImportData()
        : course(folder / "kurz")
    {
        std::mt19937 random(29);
        std::vector<exchange::CourseLesson> export_;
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

} // namespace

BENCHMARK_MAIN();
