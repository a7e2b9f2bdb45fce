// Peak memory of "Test" (the drill) and "Načti" (the editor) on huge lessons,
// measured with getrusage in a process of its own for each run:
//
//   memory_probe drill|editor lineends|large
//
// lineends: 10 MiB of bare line ends (10 million empty items);
// large:    a 200 MB lesson of 8 million 25-byte lines.
//
// The lesson is written in small pieces and the windows are created and shown
// before the baseline is taken, so "over the bare program" is what the one
// command costs. Prints one line: mode, kind, file bytes, items, the peak
// resident size before and after the command in KiB.
#include "bench/BenchFolder.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "widgets/Controls.h"
#include "widgets/Dialogs.h"
#include "widgets/SpinEdit.h"
#include "widgets/StringAlignGrid.h"

#include <QApplication>
#include <QPushButton>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

long PeakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Writes the lesson; returns the number of items.
long long WriteLesson(const std::string& path, std::string_view kind)
{
    std::ofstream out(path, std::ios::binary);
    std::string piece;
    long long items = 0;
    if (kind == "lineends") {
        piece.assign(1 << 16, '\n');
        for (int i = 0; i < 160; ++i)
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        items = 160LL << 16;
    } else {
        char line[32];
        for (long long i = 0; i < 8'000'000; ++i) {
            // 25 bytes: "word 1234567;slovo 12345\r\n" cut to fit
            std::snprintf(line, sizeof line, "w%010lld;sl\xf9vko %05lld\r\n", i, i % 100000);
            piece += line;
            if (piece.size() > (1 << 16)) {
                out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
                piece.clear();
            }
        }
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        items = 8'000'000;
    }
    return items;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: memory_probe drill|editor lineends|large\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::string kind = argv[2];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const benchsupport::BenchFolder folder(benchsupport::BenchFolder::Chdir::Yes);
    std::ofstream("dir.txt", std::ios::binary) << "kurz\r\n";
    fs::create_directory("kurz");
    const long long items = WriteLesson("kurz/1.slo", kind);
    const auto bytes = static_cast<long long>(fs::file_size("kurz/1.slo"));

    std::string failure;
    dialogs::SetResponder([&](const dialogs::Request& request) {
        failure = request.text.toStdString();
        return true;
    });
    long before = 0;
    long after = 0;
    {
        TForm1 form;
        form.show();
        QApplication::processEvents();
        if (mode == "drill") {
            form.RG2->setItemIndex(0);
            form.ELe1->setText("1");
            before = PeakKib();
            form.Button5->click(); // "Test"
            QApplication::processEvents();
        } else {
            form.Button3->click(); // the word lesson correction
            QApplication::processEvents();
            before = PeakKib();
            Form2->Button2->click(); // "Načti"
            QApplication::processEvents();
            Form2->SAG1->viewport()->repaint();
            if (Form2->SAG1->RowCount() != items + 101)
                failure = "the lesson was not loaded";
            Form2->hide(); // no automatic save
        }
        after = PeakKib();
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "memory_probe: %s\n", failure.c_str());
        return 1;
    }
    std::printf("%s %s %lld %lld %ld %ld\n", mode.c_str(), kind.c_str(), bytes, items, before, after);
    return 0;
}
