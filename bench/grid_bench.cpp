// SPDX-License-Identifier: GPL-3.0-or-later
// The string grid with long cells: a keystroke while a 1 MB cell is being
// edited (typing, a selection grown past the edge of the editor's window and
// typing over it, every other kind of editing key), and a repaint of a grid
// whose visible cells all hold 1 MB, each until the window is painted again.
// All should cost what shows, not the length of the text: under 20 ms a key,
// the slowest key included.
//
// Runs a real grid on Qt's offscreen platform.
#include "widgets/StringAlignGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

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

void Key(QLineEdit* editor, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(editor, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(editor, &up);
}

// One key at the cell editor, until the editor and the grid are painted;
// the processor time it took, in ms (not disturbed by other programs).
double TimedKey(Window& window, QLineEdit* editor, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
    const QString& text = {})
{
    timespec start{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    Key(editor, key, modifiers, text);
    window.grid.viewport()->repaint();
    editor->repaint();
    timespec end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    const double ms = double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6;
    std::fprintf(stderr, "%d %x %.2f\n", key, int(modifiers), ms);
    return ms;
}

QLineEdit* EditLongCell(Window& window, benchmark::State& state)
{
    window.grid.setCell(0, 1, LongText());
    window.grid.setCursor(0, 1);
    QTest::keyClick(&window.grid, Qt::Key_F2);
    QLineEdit* editor = window.grid.cellEditor();
    if (!editor)
        state.SkipWithError("no cell editor");
    return editor;
}

// The selection grows word by word from the text's start, far past the
// edge of the editor's window (a plain QLineEdit lays out the whole text at
// each of these keys).
void BM_SelectPastWindowEdge(benchmark::State& state)
{
    Window window;
    QLineEdit* editor = EditLongCell(window, state);
    if (!editor)
        return;
    Key(editor, Qt::Key_Home);
    double slowest = 0;
    for (auto _ : state)
        slowest = std::max(slowest, TimedKey(window, editor, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier));
    state.counters["slowest_ms"] = slowest;
    window.grid.commitEdit();
}
BENCHMARK(BM_SelectPastWindowEdge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3000);

// With 3,000 words selected, well past the window's edge: a letter typed
// over them and Ctrl+Z in turn.
void BM_TypeOverSelectionPastWindowEdge(benchmark::State& state)
{
    Window window;
    QLineEdit* editor = EditLongCell(window, state);
    if (!editor)
        return;
    Key(editor, Qt::Key_Home);
    for (int i = 0; i < 3000; ++i)
        Key(editor, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    bool typing = true;
    double slowest = 0;
    for (auto _ : state) {
        const double ms = typing ? TimedKey(window, editor, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"))
                                 : TimedKey(window, editor, Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
        slowest = std::max(slowest, ms);
        typing = !typing;
    }
    state.counters["slowest_ms"] = slowest;
    if (!typing)
        Key(editor, Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
    window.grid.commitEdit();
    if (window.grid.Cell(0, 1).size() != kCellChars)
        state.SkipWithError("the text was lost");
}
BENCHMARK(BM_TypeOverSelectionPastWindowEdge)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every kind of key a cell is edited with, in turn, in the middle of the
// text; the slowest single key is reported too.
void BM_EveryKeyInLongCell(benchmark::State& state)
{
    Window window;
    QLineEdit* editor = EditLongCell(window, state);
    if (!editor)
        return;
    Key(editor, Qt::Key_Home);
    for (int i = 0; i < 80000; ++i)
        Key(editor, Qt::Key_Right, Qt::ControlModifier); // to the middle
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const std::vector<Key> keys{{Qt::Key_Right, ctrl | shift, {}}, {Qt::Key_C, ctrl, QString(QChar(3))},
        {Qt::Key_Right, {}, {}}, {Qt::Key_V, ctrl, QString(QChar(22))}, {Qt::Key_Backspace, ctrl, {}},
        {Qt::Key_Delete, ctrl, {}}, {Qt::Key_Backspace, {}, {}}, {Qt::Key_Delete, {}, {}},
        {Qt::Key_Z, ctrl, QString(QChar(26))}, {Qt::Key_Z, ctrl, QString(QChar(26))},
        {Qt::Key_Z, ctrl | shift, QString(QChar(26))}, {Qt::Key_Left, ctrl, {}}, {Qt::Key_Left, shift, {}},
        {Qt::Key_X, ctrl, QString(QChar(24))}, {Qt::Key_V, ctrl, QString(QChar(22))}, {Qt::Key_End, {}, {}},
        {Qt::Key_Home, shift, {}}, {Qt::Key_Right, {}, {}}, {Qt::Key_Home, {}, {}}, {Qt::Key_End, shift, {}},
        {Qt::Key_Left, {}, {}}, {Qt::Key_A, ctrl, QString(QChar(1))}, {Qt::Key_Right, {}, {}}};
    std::size_t next = 0;
    double slowest = 0;
    for (auto _ : state) {
        const Key& key = keys[next++ % keys.size()];
        slowest = std::max(slowest, TimedKey(window, editor, key.key, key.modifiers, key.text));
    }
    state.counters["slowest_ms"] = slowest;
    window.grid.commitEdit();
}
BENCHMARK(BM_EveryKeyInLongCell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(230);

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
