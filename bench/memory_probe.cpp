// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory of "Test" (the drill) and "Načti" (the editor) on huge lessons,
// measured with getrusage in a process of its own for each run:
//
//   memory_probe drill|editor lineends|large
//   memory_probe editor cell
//   memory_probe editor paste12|paste24
//
// lineends: 10 MiB of bare line ends (10 million empty items);
// large:    a 200 MB lesson of 8 million 25-byte lines;
// cell:     a 100 MB lesson of one item whose Czech text is all of it, which
//           the editor loads, edits in its cell (typing in the middle,
//           selecting past the edge of the cell editor's window, typing over
//           that, Ctrl+Z, typing at the end) and saves with "Uložit".
// paste12, paste24: "Vložit" of 50,000 rows from the clipboard, 12 or 24
//           times over the same rows, each time other texts. The undo
//           history is full after some ten of them (64 MiB, 6 MB a step),
//           so 24 pastes cost what 12 do. Prints the clipboard text's size
//           (as UTF-16) as the file bytes and its rows as the items.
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

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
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
    if (kind == "cell") {
        out << "long text;";
        // "žluťoučký kůň úpěl ďábelské ódy " in Windows-1250.
        const std::string words = "\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1"
                                  "belsk\xE9 \xF3"
                                  "dy ";
        while (piece.size() < (1 << 16))
            piece += words;
        for (long long written = 0; written < 100'000'000; written += static_cast<long long>(piece.size()))
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        out << "\r\n";
        items = 1;
    } else if (kind == "paste12" || kind == "paste24") {
        out << "dog;pes\r\n";
        items = 1;
    } else if (kind == "lineends") {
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

void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &up);
}

// The Czech cell of row 1 edited as a user would, then "Uložit".
void EditAndSaveLongCell(std::string& failure)
{
    TStringAlignGrid* grid = Form2->SAG1;
    const qsizetype size = grid->Cell(1, 1).size();
    grid->setCursor(1, 1);
    grid->setFocus();
    Key(grid, Qt::Key_F2);
    QLineEdit* editor = grid->cellEditor();
    if (!editor) {
        failure = "no cell editor";
        return;
    }
    Key(editor, Qt::Key_Home);
    for (int i = 0; i < 100; ++i)
        Key(editor, Qt::Key_Right, Qt::ControlModifier);
    Key(editor, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    for (int i = 0; i < 2000; ++i)
        Key(editor, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    Key(editor, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    Key(editor, Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
    Key(editor, Qt::Key_End);
    Key(editor, Qt::Key_Exclam, Qt::NoModifier, QStringLiteral("!"));
    Key(editor, Qt::Key_Return);
    if (grid->isEditing() || grid->Cell(1, 1).size() != size + 2) {
        failure = "the cell was not edited as typed";
        return;
    }
    Form2->Button1->click(); // "Uložit"
    if (fs::file_size("kurz/1.slo") < 100'000'000)
        failure = "the lesson was not saved";
}

constexpr int kPastedRows = 50000;

// "Vložit" `pastes` times over the rows from row 1, each time other texts;
// gives the clipboard text's size in bytes.
long long PasteRepeatedly(int pastes, std::string& failure)
{
    QAction* paste = nullptr;
    for (QAction* action : Form2->findChild<QMenu*>(QStringLiteral("GridMenu"))->actions())
        if (action->text() == QStringLiteral("Vložit"))
            paste = action;
    long long bytes = 0;
    for (int round = 0; round < pastes; ++round) {
        QString text;
        for (int i = 0; i < kPastedRows; ++i)
            text += QStringLiteral("yellow horse %1 number %2\tžluťoučký kůň %1 číslo %2\n").arg(round).arg(i);
        bytes = text.size() * 2;
        QGuiApplication::clipboard()->setText(text);
        text.clear();
        Form2->SAG1->setCursor(0, 1);
        paste->trigger();
        QApplication::processEvents();
        Form2->SAG1->viewport()->repaint();
        if (Form2->SAG1->Cell(0, kPastedRows)
            != QStringLiteral("yellow horse %1 number %2").arg(round).arg(kPastedRows - 1))
            failure = "the rows were not pasted";
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr,
            "usage: memory_probe drill|editor lineends|large, or memory_probe editor cell|paste12|paste24\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::string kind = argv[2];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const benchsupport::BenchFolder folder(benchsupport::BenchFolder::Chdir::Yes);
    std::ofstream("dir.txt", std::ios::binary) << "kurz\r\n";
    fs::create_directory("kurz");
    long long items = WriteLesson("kurz/1.slo", kind);
    auto bytes = static_cast<long long>(fs::file_size("kurz/1.slo"));

    std::string failure;
    widgets::SetDialogResponder([&](const widgets::DialogRequest& request) {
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
            if (kind == "cell" && failure.empty())
                EditAndSaveLongCell(failure);
            if ((kind == "paste12" || kind == "paste24") && failure.empty()) {
                bytes = PasteRepeatedly(kind == "paste24" ? 24 : 12, failure);
                items = kPastedRows;
            }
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
