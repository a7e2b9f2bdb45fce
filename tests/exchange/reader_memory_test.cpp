// SPDX-License-Identifier: GPL-3.0-or-later
// What reading a file to import costs in memory, against the file's size:
// the peak of the bytes the process holds from malloc while the reader runs
// (the file's bytes it reads included), counted by a malloc of this program
// that forwards to the C library's. Not built under AddressSanitizer, which
// has a malloc of its own.
#include "exchange/CourseExport.h"
#include "exchange/ImportFile.h"
#include "support/TempDir.h"
#include "text/Encoding.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LEXIDRIL_COUNTED_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEXIDRIL_COUNTED_MALLOC 0
#endif
#endif
#ifndef LEXIDRIL_COUNTED_MALLOC
#define LEXIDRIL_COUNTED_MALLOC 1
#endif

namespace {

std::atomic<long long> heldBytes{0};
std::atomic<long long> peakBytes{0};

void Count(void* block)
{
    if (!block)
        return;
    const long long held = heldBytes += static_cast<long long>(malloc_usable_size(block));
    long long peak = peakBytes.load(std::memory_order_relaxed);
    while (held > peak && !peakBytes.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
    }
}

void Uncount(void* block)
{
    if (block)
        heldBytes -= static_cast<long long>(malloc_usable_size(block));
}

} // namespace

#if LEXIDRIL_COUNTED_MALLOC
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size)
{
    void* block = __libc_malloc(size);
    Count(block);
    return block;
}

void* calloc(std::size_t count, std::size_t size)
{
    void* block = __libc_calloc(count, size);
    Count(block);
    return block;
}

void* realloc(void* block, std::size_t size)
{
    Uncount(block);
    void* moved = __libc_realloc(block, size);
    Count(moved ? moved : (size == 0 ? nullptr : block));
    return moved;
}

void free(void* block)
{
    Uncount(block);
    __libc_free(block);
}
}
#endif

namespace {

using testsupport::TempDir;

// The peak held while the file is read, over what was held before, in
// bytes; records: the items read, kept or left out.
long long ReadingPeak(const std::string& path, std::size_t* records = nullptr)
{
    const long long before = heldBytes.load();
    peakBytes = before;
    {
        const exchange::ImportedItems items = exchange::ReadImportFile(path);
        if (records)
            *records = items.ItemCount(exchange::ImportChoice{}) + items.LeftOutCount(exchange::ImportChoice{});
    }
    return peakBytes.load() - before;
}

std::string Word(std::size_t i, bool czech)
{
    static const char* const kCzech[] = {"kůň", "žlutý", "dům", "šťáva", "pět", "ďábel"};
    static const char* const kEnglish[] = {"horse", "yellow", "house", "juice", "five", "devil"};
    return std::string((czech ? kCzech : kEnglish)[i % 6]) + " " + std::to_string(i);
}

struct MemoryCase {
    const char* name;
    std::string file; // its name
    std::string bytes;
};

std::vector<MemoryCase> Cases()
{
    constexpr std::size_t kItems = 50'000;
    std::vector<MemoryCase> cases;

    std::string csv = "English,Czech\n";
    for (std::size_t i = 0; i < kItems; ++i)
        csv += Word(i, false) + ",\"" + Word(i, true) + ", " + Word(i + 1, true) + "\"\n";
    cases.push_back({"csv", "items.csv", csv});

    std::string anki = "#separator:tab\n#html:true\n#tags column:3\n";
    for (std::size_t i = 0; i < kItems; ++i)
        anki += "<b>" + Word(i, false) + "</b>&nbsp;x\t" + Word(i, true) + "<br>\tlekce-" + std::to_string(i / 50)
            + "\n";
    cases.push_back({"anki", "items.txt", anki});

    std::vector<exchange::CourseLesson> lessons(kItems / 50);
    for (std::size_t i = 0; i < kItems; ++i) {
        lessons[i / 50].number = static_cast<std::int32_t>(i / 50 + 1);
        lessons[i / 50].items.Append(Word(i, false), text::ToAnsi(QString::fromStdString(Word(i, true))));
    }
    cases.push_back({"kvtml", "items.kvtml", exchange::FormatExport(lessons, exchange::ExportFormat::Kvtml, {})});

    // A stray quote: one text of all the lines after it.
    std::string stray = "5\" screen,\"obrazovka\n";
    for (std::size_t i = 0; stray.size() < (std::size_t{4} << 20); ++i)
        stray += Word(i, false) + "," + Word(i, true) + "\n";
    cases.push_back({"stray quote", "stray.csv", stray + "end,\"konec\"\n"});

    // One long text of Czech letters on one line, kept.
    std::string longText;
    for (std::size_t i = 0; longText.size() < (std::size_t{4} << 20); ++i)
        longText += Word(i, true) + " ";
    cases.push_back({"one long text", "long.csv", "dlouhý," + longText + "\n"});
    return cases;
}

TEST(ReaderMemory, ReadingAFileCostsAtMostFourTimesItsSize)
{
#if !LEXIDRIL_COUNTED_MALLOC
    GTEST_SKIP() << "malloc is AddressSanitizer's here";
#else
    TempDir dir;
    // What is made once per run (the converters, Qt's tables) is made first.
    for (const char* warm : {"w.csv", "w.kvtml"}) {
        std::ofstream(dir / warm, std::ios::binary) << (std::string(warm) == "w.csv"
                ? std::string("a,kůň\n")
                : exchange::FormatExport({}, exchange::ExportFormat::Kvtml, QStringLiteral("Kurz")));
        ReadingPeak(dir / warm);
    }
    for (const MemoryCase& c : Cases()) {
        const std::string path = dir / c.file;
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::size_t records = 0;
        const long long peak = ReadingPeak(path, &records);
        EXPECT_GT(records, 0u) << c.name;
        const auto size = static_cast<long long>(c.bytes.size());
        EXPECT_LE(peak, 4 * size) << c.name << ": " << peak / 1024 << " KiB for a file of " << size / 1024 << " KiB ("
                                  << static_cast<double>(peak) / static_cast<double>(size) << "×)";
        std::printf("%s: file %lld KiB, peak %lld KiB (%.2f×)\n", c.name, size / 1024, peak / 1024,
            static_cast<double>(peak) / static_cast<double>(size));
    }
#endif
}

} // namespace
