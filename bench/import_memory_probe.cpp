// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory of importing a CSV file into new lessons, measured with
// getrusage in a process of its own:
//
//   import_memory_probe ITEMS
//
// The file (UTF-8, comma, about 25 bytes a line) is written in small pieces
// before the baseline is taken. Prints one line as memory_probe does:
// "import csv", the file's bytes, the items, and the peak resident size
// before and after the import in KiB.
#include "bench/BenchFolder.h"
#include "exchange/ImportFile.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

long PeakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    const long long items = argc == 2 ? std::atoll(argv[1]) : 0;
    if (items <= 0) {
        std::fprintf(stderr, "usage: import_memory_probe ITEMS\n");
        return 2;
    }
    const benchsupport::BenchFolder folder;
    const std::string file = folder / "items.csv";
    {
        std::ofstream out(file, std::ios::binary);
        out << "\xEF\xBB\xBF"
               "English,Czech\r\n";
        for (long long i = 0; i < items; ++i)
            out << "word " << i << ",\"slovíčko, " << i << "\"\r\n";
    }
    const auto bytes = static_cast<long long>(std::filesystem::file_size(file));
    const long before = PeakKib();
    exchange::ImportResult result;
    {
        const exchange::ImportedItems imported = exchange::ReadImportFile(file);
        exchange::ImportChoice choice;
        choice.header = imported.SuggestHeader();
        // Large lessons: the reading is measured, not thousands of flushes.
        choice.lessonSize = 100'000;
        exchange::WriteImportedLessons(folder / "kurz", storage::LessonKind::Words, imported, choice, result);
    }
    const long after = PeakKib();
    if (result.items != static_cast<std::size_t>(items)) {
        std::fprintf(stderr, "import_memory_probe: %zu items imported\n", result.items);
        return 1;
    }
    std::printf("import csv %lld %lld %ld %ld\n", bytes, items, before, after);
    return 0;
}
