// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson editor with a large lesson: "Načti" until the grid is ready to
// be shown, and "Uložit" until the lesson is on disk. Each should stay well
// under 200 ms for a lesson of 50,000 items.
//
// Runs the real windows on Qt's offscreen platform in a temporary folder.
#include "bench/BenchFolder.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "widgets/Dialogs.h"
#include "widgets/StringAlignGrid.h"

#include <QApplication>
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

} // namespace
