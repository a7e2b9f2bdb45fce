// The string grid with long cells: a keystroke while a 1 MB cell is being
// edited, and a repaint of a grid whose visible cells all hold 1 MB, each
// until the window is painted again. Both should cost what shows, not the
// length of the text: under 20 ms.
//
// Runs a real grid on Qt's offscreen platform.
#include "widgets/StringAlignGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

constexpr qsizetype kCellChars = 1'000'000;

QString LongText()
{
    QString text;
    text.reserve(kCellChars);
    while (text.size() < kCellChars)
        text += QStringLiteral("žluťoučký kůň úpěl ďábelské ódy ");
    text.truncate(kCellChars);
    return text;
}

struct Window {
    TStringAlignGrid grid{nullptr, 2, 100};
    Window()
    {
        grid.resize(589, 354);
        grid.setColWidth(0, 276);
        grid.setColWidth(1, 286);
        grid.show();
        QApplication::processEvents();
    }
};

void BM_KeystrokeInLongCell(benchmark::State& state)
{
    Window window;
    window.grid.setCell(0, 1, LongText());
    window.grid.setCursor(0, 1);
    QTest::keyClick(&window.grid, Qt::Key_F2); // edit, keeping the text
    QLineEdit* editor = window.grid.cellEditor();
    if (!editor) {
        state.SkipWithError("no cell editor");
        return;
    }
    QTest::keyClick(editor, Qt::Key_Home);
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(editor, Qt::Key_Right); // somewhere inside the text
    QApplication::processEvents();
    bool forward = true;
    for (auto _ : state) {
        // Typing and deleting in turn keeps the text at its length.
        QTest::keyClick(editor, forward ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier);
        forward = !forward;
        window.grid.viewport()->repaint();
        editor->repaint();
    }
    window.grid.commitEdit();
    if (window.grid.Cell(0, 1).size() < kCellChars)
        state.SkipWithError("the text was lost");
}
BENCHMARK(BM_KeystrokeInLongCell)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RepaintLongCells(benchmark::State& state)
{
    Window window;
    const QString text = LongText();
    for (int row = 1; row < 100; ++row)
        for (int col = 0; col < 2; ++col)
            window.grid.setCell(col, row, text);
    QApplication::processEvents();
    for (auto _ : state)
        window.grid.viewport()->repaint();
}
BENCHMARK(BM_RepaintLongCells)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
