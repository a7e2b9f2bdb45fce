// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the storage layer against plain floors measured in this binary:
//   ReadLessonItems over 50,000 lines in 1,000 files vs reading the same files
//   whole and splitting them at LF;
//   CountLessons on a course of 10,000 lesson files;
//   WriteLessonItems of a 50,000-row lesson (atomic, flushed to disk) vs one
//   plain write of the same bytes (and, for reference, that write flushed);
//   the same lesson written in place (it has a second hard link), its old
//   bytes kept in a flushed journal meanwhile;
//   ReadLessonItems of a 10-byte lesson whose end mark (Ctrl+Z) is followed
//   by a 1 GiB tail (a sparse file, so it takes no disk space).
// The data is generated in a temporary folder, removed at exit.
#include "bench/BenchFolder.h"
#include "storage/CourseFolders.h"
#include "storage/CourseList.h"
#include "storage/LessonFiles.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 1000;
constexpr int kLinesPerFile = 50;
constexpr int kCourseFiles = 10000;
constexpr int kWriteRows = 50000;

// Words built from syllables, the Czech ones with Windows-1250 letters
// (č ř š ž ý á í é ů ě).
class TextMaker {
public:
    std::string English(int words) { return Phrase(words, kEnglish); }
    std::string Czech(int words) { return Phrase(words, kCzech); }

private:
    static constexpr std::string_view kEnglish[] = {"ta", "ble", "wor", "der", "in", "ing", "ro", "ck", "house", "be",
        "ther", "stand", "light", "mo", "ve", "ment"};
    static constexpr std::string_view kCzech[] = {"\350e", "\370e", "\x9at", "\x9ei", "d\xfd", "k\xe1", "n\xed",
        "v\xe9", "m\xf9", "p\xec", "sto", "le", "ho", "va", "ka", "l\xe1"};

    template <std::size_t N> std::string Phrase(int words, const std::string_view (&syllables)[N])
    {
        std::string text;
        for (int w = 0; w < words; ++w) {
            if (w)
                text += ' ';
            const int count = 1 + static_cast<int>(random_() % 3);
            for (int s = 0; s < count; ++s)
                text += syllables[random_() % N];
        }
        return text;
    }

    std::mt19937 random_{2024};
};

std::string LessonBytes(TextMaker& maker, int lines)
{
    std::string bytes;
    for (int i = 0; i < lines; ++i) {
        const int words = i % 5 == 0 ? 4 : 1; // mostly words, some phrases
        bytes += maker.English(words) + ";" + maker.Czech(words) + "\r\n";
    }
    return bytes;
}

void WriteFileOrDie(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::close(fd) != 0)
        throw std::runtime_error("cannot write " + path);
}

// The generated data, made once and removed at exit.
class Data {
public:
    static Data& Get()
    {
        static Data data;
        return data;
    }

    std::vector<std::string> lessons;     // kFiles lessons, kLinesPerFile lines each
    std::string bigCourse;                // kCourseFiles lesson files
    std::vector<storage::Item> writeRows; // kWriteRows rows
    std::string writeBytes;               // the same rows as written
    std::string writeFolder;
    std::string markedLesson; // 10 bytes, Ctrl+Z, 1 GiB more

private:
    Data()
    {
        TextMaker maker;

        const std::string readCourse = root_ / "read";
        fs::create_directory(readCourse);
        for (int i = 1; i <= kFiles; ++i) {
            lessons.push_back(readCourse + "/" + std::to_string(i) + (i % 2 ? ".slo" : ".fra"));
            WriteFileOrDie(lessons.back(), LessonBytes(maker, kLinesPerFile));
        }

        bigCourse = root_ / "count";
        fs::create_directory(bigCourse);
        for (int i = 1; i <= kCourseFiles / 2; ++i) {
            WriteFileOrDie(bigCourse + "/" + std::to_string(i) + ".slo", "");
            WriteFileOrDie(bigCourse + "/" + std::to_string(i) + ".fra", "");
        }

        markedLesson = root_ / "marked.slo";
        WriteFileOrDie(markedLesson, "dogs;psi\r\n\x1a");
        if (::truncate(markedLesson.c_str(), (off_t{1} << 30) + 11) != 0)
            throw std::runtime_error("cannot extend " + markedLesson);

        writeFolder = root_ / "write";
        fs::create_directory(writeFolder);
        for (int i = 0; i < kWriteRows; ++i) {
            const int words = i % 5 == 0 ? 4 : 1;
            writeRows.push_back({maker.English(words), maker.Czech(words)});
            writeBytes += writeRows.back().english + ";" + writeRows.back().czech + "\r\n";
        }
    }
    benchsupport::BenchFolder root_;
};

void BM_ReadLessonItems(benchmark::State& state)
{
    const Data& data = Data::Get();
    std::size_t lines = 0;
    for (auto _ : state) {
        for (const std::string& path : data.lessons) {
            storage::ItemTable items;
            storage::ReadLessonItems(path, items);
            lines += items.size();
            benchmark::DoNotOptimize(items);
        }
    }
    if (lines != static_cast<std::size_t>(state.iterations()) * kFiles * kLinesPerFile)
        state.SkipWithError("wrong number of lines");
    state.counters["lines"] = kFiles * kLinesPerFile;
}
BENCHMARK(BM_ReadLessonItems)->Unit(benchmark::kMillisecond);

void BM_ReadBeforeEndMark(benchmark::State& state)
{
    const Data& data = Data::Get();
    for (auto _ : state) {
        storage::ItemTable items;
        storage::ReadLessonItems(data.markedLesson, items);
        if (items.size() != 1)
            state.SkipWithError("wrong number of lines");
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_ReadBeforeEndMark)->Unit(benchmark::kMillisecond);

// The floor: each file read whole and cut at LF, nothing else.
void BM_ReadFloor(benchmark::State& state)
{
    const Data& data = Data::Get();
    std::size_t lines = 0;
    std::vector<std::string_view> split;
    for (auto _ : state) {
        for (const std::string& path : data.lessons) {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st;
            ::fstat(fd, &st);
            std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
            std::size_t used = 0;
            for (ssize_t n; (n = ::read(fd, bytes.data() + used, bytes.size() - used)) > 0;)
                used += static_cast<std::size_t>(n);
            ::close(fd);
            bytes.resize(used);
            split.clear();
            for (std::size_t start = 0; start < bytes.size();) {
                std::size_t lf = bytes.find('\n', start);
                if (lf == std::string::npos)
                    lf = bytes.size();
                split.emplace_back(bytes.data() + start, lf - start);
                start = lf + 1;
            }
            lines += split.size();
            benchmark::DoNotOptimize(split.data());
        }
    }
    if (lines != static_cast<std::size_t>(state.iterations()) * kFiles * kLinesPerFile)
        state.SkipWithError("wrong number of lines");
}
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond);

void BM_CountLessons(benchmark::State& state)
{
    const Data& data = Data::Get();
    for (auto _ : state) {
        const storage::LessonCounts counts = storage::CountLessons(data.bigCourse);
        if (counts.words + counts.phrases != kCourseFiles)
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(counts);
    }
}
BENCHMARK(BM_CountLessons)->Unit(benchmark::kMillisecond);

void BM_WriteLessonItems(benchmark::State& state)
{
    const Data& data = Data::Get();
    const std::string path = data.writeFolder + "/1.slo";
    for (auto _ : state)
        if (storage::WriteLessonItems(path, data.writeRows) != kWriteRows)
            state.SkipWithError("wrong row count");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.writeBytes.size()));
}
BENCHMARK(BM_WriteLessonItems)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteLessonItemsInPlace(benchmark::State& state)
{
    const Data& data = Data::Get();
    const std::string path = data.writeFolder + "/3.slo";
    const std::string link = data.writeFolder + "/3-linked.slo";
    storage::WriteLessonItems(path, data.writeRows);
    fs::remove(link);
    fs::create_hard_link(path, link);
    for (auto _ : state)
        if (storage::WriteLessonItems(path, data.writeRows) != kWriteRows)
            state.SkipWithError("wrong row count");
    if (fs::hard_link_count(path) != 2)
        state.SkipWithError("not written in place");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.writeBytes.size()));
}
BENCHMARK(BM_WriteLessonItemsInPlace)->Unit(benchmark::kMillisecond)->UseRealTime();

void PlainWrite(benchmark::State& state, bool flush)
{
    const Data& data = Data::Get();
    const std::string path = data.writeFolder + "/2.slo";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (::write(fd, data.writeBytes.data(), data.writeBytes.size()) != static_cast<ssize_t>(data.writeBytes.size()))
            state.SkipWithError("short write");
        if (flush)
            ::fsync(fd);
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.writeBytes.size()));
}

// The floor: one plain write of the same bytes over the old file.
void BM_WriteFloor(benchmark::State& state)
{
    PlainWrite(state, false);
}
BENCHMARK(BM_WriteFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// For reference: the same plain write, flushed to disk.
void BM_WriteFloorFsync(benchmark::State& state)
{
    PlainWrite(state, true);
}
BENCHMARK(BM_WriteFloorFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
