// SPDX-License-Identifier: GPL-3.0-or-later
// "Přehled učení" on a course of 5,000 items with 100,000 recorded answers
// (bench/ProgressCourse.h): from the menu command to the window painted.
#include "bench/ProgressCourse.h"
#include "ui/ProgressView.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

namespace {

void BM_OpenOverview(benchmark::State& state)
{
    const benchsupport::ProgressCourse course(benchsupport::BenchFolder::Chdir::Yes);
    const benchsupport::ProgressClock clock;
    TForm1 form;
    form.SetClock(clock);
    form.CB1->setEditText(QStringLiteral("Bench"));
    form.show();
    for (auto _ : state) {
        form.OverviewAction()->trigger();
        form.ProgressView()->Window()->repaint(); // the charts and the table painted
        QApplication::processEvents();
    }
    state.counters["seen"] = form.ProgressView()->Overview().seen;
}
BENCHMARK(BM_OpenOverview)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
