// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory of importing a file into new lessons, measured with getrusage
// in a process of its own:
//
//   import_memory_probe ITEMS [csv|kvtml|anki]
//
// The file is written in small pieces before the baseline is taken: a CSV
// (UTF-8, comma, about 25 bytes a line), a KVTML document as KWordQuiz
// writes it (about 200 bytes an entry) or Anki's text with HTML. Prints one
// line as memory_probe does: "import", the format, the file's bytes, the
// items, and the peak resident size before and after the import in KiB.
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
    const long long items = argc >= 2 ? std::atoll(argv[1]) : 0;
    const std::string format = argc >= 3 ? argv[2] : "csv";
    if (items <= 0 || argc > 3 || (format != "csv" && format != "kvtml" && format != "anki")) {
        std::fprintf(stderr, "usage: import_memory_probe ITEMS [csv|kvtml|anki]\n");
        return 2;
    }
    const benchsupport::BenchFolder folder;
    const std::string file = folder / (format == "csv" ? "items.csv" : format == "kvtml" ? "items.kvtml" : "items.txt");
    {
        std::ofstream out(file, std::ios::binary);
        if (format == "csv") {
            out << "\xEF\xBB\xBF"
                   "English,Czech\r\n";
            for (long long i = 0; i < items; ++i)
                out << "word " << i << ",\"slovíčko, " << i << "\"\r\n";
        } else if (format == "anki") {
            out << "#separator:tab\n#html:true\n#tags column:3\n";
            for (long long i = 0; i < items; ++i)
                out << "<b>word</b>&nbsp;" << i << "\tslovíčko " << i << "<br>\tlekce-" << i / 50 + 1 << "\n";
        } else {
            out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE kvtml PUBLIC \"kvtml2.dtd\" "
                   "\"http://edu.kde.org/kvtml/kvtml2.dtd\">\n<kvtml version=\"2.0\">\n <identifiers>\n"
                   "  <identifier id=\"0\">\n   <name>English</name>\n   <locale>en</locale>\n  </identifier>\n"
                   "  <identifier id=\"1\">\n   <name>Czech</name>\n   <locale>cs</locale>\n  </identifier>\n"
                   " </identifiers>\n <entries>\n";
            for (long long i = 0; i < items; ++i)
                out << "  <entry id=\"" << i << "\">\n   <translation id=\"0\">\n    <text>word " << i
                    << "</text>\n   </translation>\n   <translation id=\"1\">\n    <text>slovíčko " << i
                    << "</text>\n   </translation>\n  </entry>\n";
            out << " </entries>\n <lessons>\n";
            for (long long i = 0; i < items; ++i) {
                if (i % 50 == 0)
                    out << (i == 0 ? "" : "  </container>\n") << "  <container>\n   <name>Lekce " << i / 50 + 1
                        << "</name>\n";
                out << "   <entry id=\"" << i << "\"/>\n";
            }
            out << "  </container>\n </lessons>\n</kvtml>\n";
        }
    }
    const auto bytes = static_cast<long long>(std::filesystem::file_size(file));
    const long before = PeakKib();
    exchange::ImportResult result;
    {
        const exchange::ImportedItems imported = exchange::ReadImportFile(file);
        exchange::ImportChoice choice;
        choice.header = imported.SuggestHeader();
        // Large lessons: the reading is measured, not thousands of flushes.
        // (A document's own lessons of 50 are written as they are.)
        choice.lessonSize = 100'000;
        exchange::WriteImportedLessons(folder / "kurz", storage::LessonKind::Words, imported, choice, result);
    }
    const long after = PeakKib();
    if (result.items != static_cast<std::size_t>(items)) {
        std::fprintf(stderr, "import_memory_probe: %zu items imported\n", result.items);
        return 1;
    }
    std::printf("import %s %lld %lld %ld %ld\n", format.c_str(), bytes, items, before, after);
    return 0;
}
