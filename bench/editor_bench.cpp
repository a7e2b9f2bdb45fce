// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson editor with a large lesson: "Načti" until the grid is ready to
// be shown, and "Uložit" until the lesson is on disk. Each should stay well
// under 200 ms for a lesson of 50,000 items. And "Vložit" of 50,000 rows from
// the clipboard, until painted, against parsing the same text alone: within
// 150 ms, or within 3x the parse.
//
// Runs the real windows on Qt's offscreen platform in a temporary folder.
#include "bench/BenchFolder.h"
#include "text/ClipboardRows.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "widgets/Dialogs.h"
#include "widgets/StringAlignGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kItems = 50000;

// A course folder with one word lesson of kItems items, and the main window
// started in it with the editor opened for "Oprava slovíček".
class EditorSetup {
public:
    EditorSetup()
    {
        std::ofstream("dir.txt", std::ios::binary) << "kurz\r\n";
        fs::create_directory("kurz");
        std::ofstream lesson("kurz/1.slo", std::ios::binary);
        for (int i = 0; i < kItems; ++i)
            // "žluťoučký kůň" in Windows-1250, so decoding has real work to do.
            lesson << "yellow horse number " << i << ";\x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xE8\xEDslo " << i << "\r\n";
        lesson.close();

        widgets::SetDialogResponder([this](const widgets::DialogRequest& request) {
            failure_ = request.text.toStdString();
            return true;
        });
        form_ = std::make_unique<TForm1>();
        form_->show();
        QApplication::processEvents();
    }

    ~EditorSetup()
    {
        form_.reset();
        widgets::SetDialogResponder({});
    }

    // A fresh correction opening, as the user would make it.
    void OpenCorrection()
    {
        Form2->hide(); // without the automatic save of closing
        form_->Button3->click();
        QApplication::processEvents();
    }

    // A fresh "Nová slovíčka" opening: an empty grid and history.
    void OpenNew()
    {
        Form2->hide();
        form_->Button1->click();
        QApplication::processEvents();
    }

    void Check(benchmark::State& state) const
    {
        if (!failure_.empty())
            state.SkipWithError(failure_.c_str());
    }

private:
    benchsupport::BenchFolder folder_{benchsupport::BenchFolder::Chdir::Yes};
    std::unique_ptr<TForm1> form_;
    std::string failure_;
};

void BM_LoadLesson(benchmark::State& state)
{
    EditorSetup setup;
    for (auto _ : state) {
        state.PauseTiming();
        setup.OpenCorrection();
        state.ResumeTiming();
        Form2->Button2->click();            // "Načti"
        QApplication::processEvents();      // the grid lays itself out
        Form2->SAG1->viewport()->repaint(); // and paints its rows
    }
    setup.Check(state);
    if (Form2->SAG1->RowCount() != kItems + 101)
        state.SkipWithError("the lesson was not loaded");
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_LoadLesson)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveLesson(benchmark::State& state)
{
    EditorSetup setup;
    setup.OpenCorrection();
    Form2->Button2->click();
    QApplication::processEvents();
    for (auto _ : state) {
        Form2->Button1->click(); // "Uložit"
    }
    setup.Check(state);
    if (fs::file_size("kurz/1.slo") < static_cast<std::uintmax_t>(kItems) * 20)
        state.SkipWithError("the lesson was not saved");
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_SaveLesson)->Unit(benchmark::kMillisecond)->UseRealTime();

// kItems rows as a spreadsheet puts them on the clipboard.
QString ClipboardText()
{
    QString text;
    for (int i = 0; i < kItems; ++i)
        text += QStringLiteral("yellow horse number %1\tžluťoučký kůň číslo %1\n").arg(i);
    return text;
}

void BM_PasteRows(benchmark::State& state)
{
    EditorSetup setup;
    QGuiApplication::clipboard()->setText(ClipboardText());
    QAction* paste = nullptr;
    for (QAction* action : Form2->findChild<QMenu*>(QStringLiteral("GridMenu"))->actions())
        if (action->text() == QStringLiteral("Vložit"))
            paste = action;
    for (auto _ : state) {
        state.PauseTiming();
        setup.OpenNew();
        Form2->SAG1->setRowCount(100); // as the window first shows it: the paste grows the grid
        state.ResumeTiming();
        paste->trigger();                   // "Vložit", as Ctrl+V does
        QApplication::processEvents();      // the grid lays itself out
        Form2->SAG1->viewport()->repaint(); // and paints its rows
    }
    setup.Check(state);
    if (Form2->SAG1->Cell(1, kItems) != QStringLiteral("žluťoučký kůň číslo %1").arg(kItems - 1))
        state.SkipWithError("the rows were not pasted");
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PasteRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the paste: the clipboard's text parsed into rows, nothing else.
void BM_ParseClipboardRows(benchmark::State& state)
{
    const QString text = ClipboardText();
    for (auto _ : state) {
        text::ParsedRows parsed = text::ParseRows(text);
        benchmark::DoNotOptimize(parsed.rows.data());
        if (parsed.rows.size() != static_cast<std::size_t>(kItems))
            state.SkipWithError("the rows were not parsed");
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ParseClipboardRows)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
