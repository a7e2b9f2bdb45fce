// SPDX-License-Identifier: GPL-3.0-or-later
// The string grid through real keys and clicks: editing and how it ends,
// Tab, the owner's first look at keys, the text filter, sizes and bulk loads.
#include "widgets/Controls.h"
#include "text/GridTexts.h"
#include "widgets/StringAlignGrid.h"
#include "support/GuiHelpers.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QUndoStack>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The editor's layout: a control before the grid and one after it, the grid
// with the lesson columns and 100 rows.
class GridTest : public ::testing::Test {
protected:
    GridTest()
    {
        auto* layout = new QVBoxLayout(&window_);
        before_ = new QLineEdit(&window_);
        grid_ = new TStringAlignGrid(&window_, 2, 100);
        after_ = new QLineEdit(&window_);
        layout->addWidget(before_);
        layout->addWidget(grid_);
        layout->addWidget(after_);
        grid_->setColWidth(0, 276);
        grid_->setColWidth(1, 286);
        grid_->setCell(0, 0, QStringLiteral("Anglicky"));
        grid_->setCell(1, 0, QStringLiteral("Česky"));
        // Checks every change the grid makes to its model against the
        // model/view contract; a breach ends the test run.
        modelTester_ = std::make_unique<QAbstractItemModelTester>(grid_->model(),
            QAbstractItemModelTester::FailureReportingMode::Fatal);
        window_.resize(600, 400);
        window_.show();
        window_.activateWindow();
        active_ = QTest::qWaitForWindowActive(&window_);
        grid_->setFocus();
    }

    void SetUp() override { ASSERT_TRUE(active_); }

    // Keys go where the user's would: to the focused widget.
    static QWidget* focused() { return QApplication::focusWidget(); }
    static void type(const QString& text) { testsupport::TypeAtFocus(text); }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(focused(), key, modifiers);
    }

    QPoint cellCentre(int col, int row) const
    {
        return grid_->visualRect(grid_->model()->index(row - 1, col)).center();
    }

    QWidget window_;
    QLineEdit* before_;
    TStringAlignGrid* grid_;
    QLineEdit* after_;
    bool active_ = false;
    std::unique_ptr<QAbstractItemModelTester> modelTester_;
};

TEST_F(GridTest, HasTheDesignedShape)
{
    EXPECT_EQ(grid_->ColCount(), 2);
    EXPECT_EQ(grid_->RowCount(), 100);
    EXPECT_EQ(grid_->model()->rowCount(), 99);
    EXPECT_EQ(grid_->ColWidth(0), 276);
    EXPECT_EQ(grid_->ColWidth(1), 286);
    EXPECT_EQ(grid_->Cell(1, 0), "Česky");
    EXPECT_EQ(grid_->model()->headerData(0, Qt::Horizontal).toString(), "Anglicky");
    EXPECT_EQ(grid_->model()->headerData(1, Qt::Horizontal).toString(), "Česky");
    EXPECT_TRUE(grid_->horizontalHeader()->isVisible());
    EXPECT_FALSE(grid_->verticalHeader()->isVisible());
    EXPECT_EQ(grid_->Col(), 0);
    EXPECT_EQ(grid_->Row(), 1);
    EXPECT_EQ(grid_->TopRow(), 1);
}

// --- how an edit ends

enum class EndBy { Enter, DownKey, ClickOnAnotherCell, FocusToAnotherControl, CommitEdit, ProgramMovesCursor };

std::ostream& operator<<(std::ostream& os, EndBy end)
{
    static const char* const names[] = {"Enter", "Down key", "click on another cell", "focus to another control",
        "commitEdit", "program moves the cursor"};
    return os << names[static_cast<int>(end)];
}

class GridEditEndTest : public GridTest, public ::testing::WithParamInterface<EndBy> {};

TEST_P(GridEditEndTest, KeepsTheTypedText)
{
    grid_->setCell(1, 3, QStringLiteral("old"));
    grid_->setCursor(1, 3);
    type(QStringLiteral("dog"));
    ASSERT_TRUE(grid_->isEditing());
    EXPECT_EQ(grid_->cellEditor()->text(), "dog"); // the first key replaced the old text
    EXPECT_EQ(grid_->Cell(1, 3), "old");           // not yet the cell's

    switch (GetParam()) {
    case EndBy::Enter:
        press(Qt::Key_Return);
        break;
    case EndBy::DownKey:
        press(Qt::Key_Down);
        EXPECT_EQ(grid_->Row(), 4);
        break;
    case EndBy::ClickOnAnotherCell:
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(0, 5));
        EXPECT_EQ(grid_->Row(), 5);
        break;
    case EndBy::FocusToAnotherControl:
        after_->setFocus(Qt::MouseFocusReason);
        break;
    case EndBy::CommitEdit:
        grid_->commitEdit();
        break;
    case EndBy::ProgramMovesCursor:
        grid_->setCursor(0, 7);
        break;
    }
    EXPECT_FALSE(grid_->isEditing());
    EXPECT_EQ(grid_->Cell(1, 3), "dog");
    EXPECT_EQ(grid_->Cell(0, 3), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, GridEditEndTest,
    ::testing::Values(EndBy::Enter, EndBy::DownKey, EndBy::ClickOnAnotherCell, EndBy::FocusToAnotherControl,
        EndBy::CommitEdit, EndBy::ProgramMovesCursor));

TEST_F(GridTest, EscapeRestoresTheOldText)
{
    grid_->setCell(0, 2, QStringLiteral("old"));
    grid_->setCursor(0, 2);
    type(QStringLiteral("new"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(grid_->isEditing());
    EXPECT_EQ(grid_->Cell(0, 2), "old");

    // Also for an edit started by F2, and nothing is left to commit later.
    press(Qt::Key_F2);
    ASSERT_TRUE(grid_->isEditing());
    EXPECT_EQ(grid_->cellEditor()->text(), "old");
    type(QStringLiteral("x"));
    press(Qt::Key_Escape);
    grid_->commitEdit();
    after_->setFocus();
    EXPECT_EQ(grid_->Cell(0, 2), "old");
}

TEST_F(GridTest, EnterSwitchesEditingOnAndOff)
{
    grid_->setCell(0, 1, QStringLiteral("cat"));
    press(Qt::Key_Return);
    ASSERT_TRUE(grid_->isEditing());
    EXPECT_EQ(grid_->cellEditor()->text(), "cat");
    grid_->cellEditor()->end(false);
    type(QStringLiteral("s"));
    press(Qt::Key_Return);
    EXPECT_FALSE(grid_->isEditing());
    EXPECT_EQ(grid_->Cell(0, 1), "cats");
    EXPECT_TRUE(grid_->hasFocus());
}

TEST_F(GridTest, BackspaceStartsAnEditThatEmptiesTheCell)
{
    grid_->setCell(0, 1, QStringLiteral("cat"));
    press(Qt::Key_Backspace);
    ASSERT_TRUE(grid_->isEditing());
    press(Qt::Key_Return);
    EXPECT_EQ(grid_->Cell(0, 1), "");
}

TEST_F(GridTest, DoubleClickEditsTheCell)
{
    grid_->setCell(1, 4, QStringLiteral("pes"));
    // A real double click: press, release, press, double click, release.
    QWidget* viewport = grid_->viewport();
    const QPoint at = cellCentre(1, 4);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(grid_->isEditing());
    EXPECT_EQ(grid_->cellEditor()->text(), "pes");
    EXPECT_EQ(grid_->Col(), 1);
    EXPECT_EQ(grid_->Row(), 4);
}

TEST_F(GridTest, TabLeavesTheGrid)
{
    press(Qt::Key_Tab);
    EXPECT_TRUE(after_->hasFocus());
    EXPECT_EQ(grid_->Col(), 0);

    grid_->setFocus();
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before_->hasFocus());

    // While editing: the text is kept and the focus moves on.
    grid_->setFocus();
    grid_->setCursor(1, 2);
    type(QStringLiteral("ab"));
    press(Qt::Key_Tab);
    EXPECT_TRUE(after_->hasFocus());
    EXPECT_FALSE(grid_->isEditing());
    EXPECT_EQ(grid_->Cell(1, 2), "ab");
    EXPECT_EQ(grid_->Col(), 1);
    EXPECT_EQ(grid_->Row(), 2);
}

// The editor window moves the cursor on Enter before the grid handles it:
// English to Czech, then Czech to the next row's English.
TEST_F(GridTest, TheOwnerSeesEveryKeyOnceBeforeTheGrid)
{
    std::vector<int> keys;
    std::vector<bool> editingOnEnter;
    QObject::connect(grid_, &TStringAlignGrid::keyDown, grid_, [&](QKeyEvent* event) {
        keys.push_back(event->key());
        if (event->key() == Qt::Key_Return) {
            editingOnEnter.push_back(grid_->isEditing());
            if (grid_->Col() == 0)
                grid_->setCursor(1, grid_->Row());
            else
                grid_->setCursor(0, grid_->Row() + 1);
        }
    });
    grid_->setCursor(0, 5);
    type(QStringLiteral("dog"));
    press(Qt::Key_Return);
    EXPECT_EQ(grid_->Cell(0, 5), "dog");
    EXPECT_EQ(grid_->Col(), 1);
    EXPECT_EQ(grid_->Row(), 5);
    EXPECT_FALSE(grid_->isEditing());

    type(QStringLiteral("pes"));
    press(Qt::Key_Return);
    EXPECT_EQ(grid_->Cell(1, 5), "pes");
    EXPECT_EQ(grid_->Col(), 0);
    EXPECT_EQ(grid_->Row(), 6);

    // Enter on a cell that is not being edited: the cursor moves, then the
    // grid's own Enter edits the cell it arrived at.
    grid_->setCell(1, 6, QStringLiteral("kočka"));
    press(Qt::Key_Return);
    EXPECT_EQ(grid_->Col(), 1);
    EXPECT_EQ(grid_->Row(), 6);
    ASSERT_TRUE(grid_->isEditing());
    // A key the cell editor does not use goes to the grid, seen once.
    press(Qt::Key_Up);
    EXPECT_EQ(grid_->Row(), 5);
    EXPECT_EQ(grid_->Cell(1, 6), "kočka");

    // Tab too, before it moves the focus on.
    press(Qt::Key_Tab);
    EXPECT_TRUE(after_->hasFocus());

    EXPECT_EQ(keys,
        (std::vector<int>{Qt::Key_D, Qt::Key_O, Qt::Key_G, Qt::Key_Return, Qt::Key_P, Qt::Key_E, Qt::Key_S,
            Qt::Key_Return, Qt::Key_Return, Qt::Key_Up, Qt::Key_Tab}));
    EXPECT_EQ(editingOnEnter, (std::vector<bool>{true, true, false}));
}

TEST_F(GridTest, KeysSentToTheGridWhileEditingGoToTheCellEditor)
{
    int seen = 0;
    QObject::connect(grid_, &TStringAlignGrid::keyDown, grid_, [&] { ++seen; });
    grid_->setCursor(1, 2);
    type(QStringLiteral("ab"));
    ASSERT_TRUE(grid_->isEditing());
    testsupport::TypeText(grid_, QStringLiteral("cd"));
    QTest::keyClick(grid_, Qt::Key_Return);
    EXPECT_EQ(grid_->Cell(1, 2), "abcd");
    EXPECT_EQ(seen, 5);
}

// Ctrl+S in a cell editor: neither the editor nor the grid use it; the owner
// sees it once and it goes on to the window (once). A key that starts an
// edit goes no further than the cell.
TEST_F(GridTest, UnusedKeysOfTheCellEditorGoOnToTheWindowSeenOnce)
{
    struct KeyRecorder : QObject {
        std::vector<int> keys;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress)
                keys.push_back(static_cast<QKeyEvent*>(event)->key());
            return false;
        }
    } window;
    window_.installEventFilter(&window);
    std::vector<int> seen;
    QObject::connect(grid_, &TStringAlignGrid::keyDown, grid_, [&](QKeyEvent* event) { seen.push_back(event->key()); });

    type(QStringLiteral("a"));
    ASSERT_TRUE(grid_->isEditing());
    EXPECT_EQ(window.keys, std::vector<int>{});
    press(Qt::Key_S, Qt::ControlModifier); // QTest presses Ctrl first, as a keyboard does
    EXPECT_EQ(seen, (std::vector<int>{Qt::Key_A, Qt::Key_Control, Qt::Key_S}));
    EXPECT_EQ(window.keys, (std::vector<int>{Qt::Key_Control, Qt::Key_S}));
    EXPECT_TRUE(grid_->isEditing());
    EXPECT_EQ(grid_->cellEditor()->text(), "a");
}

// --- the text filter

class GridFilterTest : public GridTest {
protected:
    void SetUp() override
    {
        GridTest::SetUp();
        grid_->setTextFilter(
            [](const QString& text) { return text.contains(u';') ? QStringLiteral("no semicolons") : QString(); });
        grid_->setCell(0, 1, QStringLiteral("old"));
    }
};

TEST_F(GridFilterTest, RefusesATypedCharacterWithABeep)
{
    int beeps = widgets::BeepCount();
    type(QStringLiteral(";"));
    EXPECT_EQ(widgets::BeepCount() - beeps, 1);
    EXPECT_FALSE(grid_->isEditing()); // the refused key started nothing
    EXPECT_EQ(grid_->Cell(0, 1), "old");
    // The reason shows at the cell.
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "no semicolons");
    const QRect cell = grid_->visualRect(grid_->currentIndex());
    const QPoint below = grid_->viewport()->mapToGlobal(cell.bottomLeft());
    const QWidget* tip = nullptr;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            tip = widget;
    ASSERT_NE(tip, nullptr);
    EXPECT_LT((tip->pos() - below).manhattanLength(), 40);
    QToolTip::hideText();

    beeps = widgets::BeepCount();
    type(QStringLiteral("a;b"));
    EXPECT_EQ(widgets::BeepCount() - beeps, 1);
    press(Qt::Key_Return);
    EXPECT_EQ(grid_->Cell(0, 1), "ab");
}

TEST_F(GridFilterTest, RefusesAPastedTextWholeWithABeep)
{
    press(Qt::Key_F2);
    ASSERT_TRUE(grid_->isEditing());
    grid_->cellEditor()->end(false);

    QApplication::clipboard()->setText(QStringLiteral("x;y"));
    int beeps = widgets::BeepCount();
    QToolTip::hideText();
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid_->cellEditor()->text(), "old");
    EXPECT_EQ(widgets::BeepCount() - beeps, 1);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "no semicolons");
    grid_->cellEditor()->insert(QStringLiteral(";")); // any other way in: the same
    EXPECT_EQ(grid_->cellEditor()->text(), "old");
    EXPECT_EQ(widgets::BeepCount() - beeps, 2);

    QApplication::clipboard()->setText(QStringLiteral("xy"));
    beeps = widgets::BeepCount();
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(widgets::BeepCount(), beeps);
    grid_->commitEdit();
    EXPECT_EQ(grid_->Cell(0, 1), "oldxy");
}

TEST_F(GridFilterTest, OnlyWhatIsInsertedIsJudged)
{
    // A text that holds a refused character already can still be edited.
    grid_->setCell(1, 1, QStringLiteral("a;b"));
    grid_->setCursor(1, 1);
    press(Qt::Key_F2);
    grid_->cellEditor()->end(false);
    const int beeps = widgets::BeepCount();
    type(QStringLiteral("c"));
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    EXPECT_EQ(widgets::BeepCount(), beeps);
    press(Qt::Key_Return);
    EXPECT_EQ(grid_->Cell(1, 1), "a;");
}

// In a long cell, with a selection reaching past the window the editor shows:
// the filter still judges what is typed, and a refused key keeps the text
// and the selection.
TEST_F(GridFilterTest, JudgesTypingOverASelectionPastTheWindow)
{
    QString text;
    for (int i = 0; text.size() < 40'000; ++i)
        text += QStringLiteral("slovo%1 ").arg(i);
    grid_->setCell(0, 1, text);
    grid_->setCursor(0, 1);
    press(Qt::Key_F2);
    press(Qt::Key_Home);
    for (int i = 0; i < 1500; ++i) // about 12,000 characters
        press(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    const int beeps = widgets::BeepCount();
    type(QStringLiteral(";"));
    EXPECT_EQ(widgets::BeepCount() - beeps, 1);
    type(QStringLiteral("a"));
    press(Qt::Key_Return);
    EXPECT_EQ(grid_->Cell(0, 1), QLatin1Char('a') + text.mid(text.indexOf(QStringLiteral("slovo1500 "))));
}

// --- size, texts, scrolling

TEST_F(GridTest, RowCountKeepsTheTextsOfKeptRows)
{
    for (int row = 1; row < 10; ++row)
        grid_->setCell(0, row, QString::number(row));
    grid_->setCursor(1, 8);
    grid_->setRowCount(5);
    EXPECT_EQ(grid_->RowCount(), 5);
    EXPECT_EQ(grid_->model()->rowCount(), 4);
    EXPECT_EQ(grid_->Cell(0, 4), "4");
    EXPECT_EQ(grid_->Row(), 4); // pulled up into the grid
    EXPECT_EQ(grid_->Col(), 1);
    EXPECT_EQ(grid_->Cell(1, 0), "Česky");

    grid_->setRowCount(10);
    EXPECT_EQ(grid_->Cell(0, 4), "4");
    EXPECT_EQ(grid_->Cell(0, 5), ""); // cut off before: gone
    EXPECT_EQ(grid_->Row(), 4);

    grid_->setRowCount(0);
    EXPECT_EQ(grid_->RowCount(), 1); // the header row stays
    EXPECT_EQ(grid_->Cell(0, 0), "Anglicky");
}

TEST_F(GridTest, TextsWrittenBeyondTheRowCountShowWhenItGrows)
{
    grid_->setRowCount(3);
    grid_->setCell(1, 7, QStringLiteral("seven"));
    EXPECT_EQ(grid_->RowCount(), 3);
    EXPECT_EQ(grid_->Cell(1, 7), "seven");
    grid_->setRowCount(8);
    EXPECT_EQ(grid_->model()->data(grid_->model()->index(6, 1)).toString(), "seven");
}

TEST_F(GridTest, LoadsManyRowsInOneReset)
{
    constexpr int kItems = 50000;
    std::vector<QStringList> rows;
    rows.reserve(kItems);
    for (int i = 1; i <= kItems; ++i)
        rows.push_back({QStringLiteral("en %1").arg(i), QStringLiteral("cz %1").arg(i)});
    grid_->setCell(0, 60, QStringLiteral("typed"));
    grid_->setCursor(1, 7);

    QSignalSpy resets(grid_->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(grid_->model(), &QAbstractItemModel::rowsInserted);
    grid_->setRows(1, rows, kItems + 101);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(grid_->RowCount(), kItems + 101);
    EXPECT_EQ(grid_->model()->rowCount(), kItems + 100);
    EXPECT_EQ(grid_->Cell(0, 1), "en 1");
    EXPECT_EQ(grid_->Cell(0, 60), "en 60");
    EXPECT_EQ(grid_->Cell(1, kItems), "cz 50000");
    EXPECT_EQ(grid_->Cell(0, kItems + 1), "");
    EXPECT_EQ(grid_->Cell(1, 0), "Česky");
    EXPECT_EQ(grid_->Col(), 1);
    EXPECT_EQ(grid_->Row(), 7);
    EXPECT_EQ(grid_->ColWidth(1), 286);

    // Without a row count the grid grows as far as needed, never shrinks.
    grid_->setRows(kItems + 100, {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}});
    EXPECT_EQ(grid_->RowCount(), kItems + 102);
    EXPECT_EQ(grid_->Cell(0, kItems + 101), "c");
    EXPECT_EQ(grid_->Cell(1, kItems + 101), "");

    grid_->setTopRow(40000);
    EXPECT_EQ(grid_->TopRow(), 40000);
    grid_->setRows(1, {}, 113);
    EXPECT_EQ(grid_->RowCount(), 113);
    EXPECT_LE(grid_->TopRow(), 112);
}

TEST_F(GridTest, ClearRowsEmptiesTextsAndDropsAnEditInProgress)
{
    grid_->setCell(0, 1, QStringLiteral("a"));
    grid_->setCell(1, 99, QStringLiteral("b"));
    grid_->setCursor(1, 2);
    type(QStringLiteral("typed"));
    grid_->clearRows(1);
    EXPECT_FALSE(grid_->isEditing());
    after_->setFocus();
    EXPECT_EQ(grid_->Cell(0, 1), "");
    EXPECT_EQ(grid_->Cell(1, 99), "");
    EXPECT_EQ(grid_->Cell(1, 2), "");
    EXPECT_EQ(grid_->Cell(0, 0), "Anglicky");
    EXPECT_EQ(grid_->RowCount(), 100);
}

TEST_F(GridTest, TopRowScrolls)
{
    grid_->setTopRow(50);
    EXPECT_EQ(grid_->TopRow(), 50);
    EXPECT_EQ(grid_->rowAt(0), 49);
    grid_->setTopRow(1);
    EXPECT_EQ(grid_->TopRow(), 1);
    grid_->setTopRow(1000); // as far as the last row allows
    EXPECT_GT(grid_->TopRow(), 50);
    EXPECT_LT(grid_->TopRow(), 100);
}

TEST(HiddenGridTest, WorksWithoutEverBeingShown)
{
    TStringAlignGrid grid(nullptr, 3, 1);
    grid.setCell(2, 3, QStringLiteral("c3"));
    grid.setCell(0, 1, QStringLiteral("a1"));
    grid.setRowCount(4);
    EXPECT_EQ(grid.Cell(2, 3), "c3");
    EXPECT_EQ(grid.Cell(0, 1), "a1");
    grid.setCursor(2, 3);
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.Row(), 3);
    grid.commitEdit();
    EXPECT_FALSE(grid.isEditing());

    grid.setRowCount(300);
    grid.setTopRow(200);
    EXPECT_EQ(grid.TopRow(), 200);
    grid.resize(300, 200);
    grid.show();
    EXPECT_EQ(grid.TopRow(), 200);
}

// Where two long texts part (no dump of 100,000 characters on failure).
::testing::AssertionResult SameText(const QString& actual, const QString& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at " << at << ": \"" << actual.mid(at, 20).toStdString()
                                         << "\" instead of \"" << expected.mid(at, 20).toStdString() << "\"";
}

// A long text is edited through a window around the cursor; whatever the
// keys do, the cell gets the whole text back with just their change.
TEST_F(GridTest, LongTextsAreEditedWhole)
{
    QString text;
    for (int i = 0; text.size() < 100'000; ++i)
        text += QString::number(i) + QLatin1Char(' ');
    grid_->setCell(0, 1, text);
    grid_->setCursor(0, 1);
    const auto edit = [&] {
        press(Qt::Key_F2);
        return grid_->cellEditor() != nullptr;
    };

    ASSERT_TRUE(edit());
    EXPECT_LT(grid_->cellEditor()->text().size(), 10'000); // only a window of it
    press(Qt::Key_End);
    type(QStringLiteral("!"));
    press(Qt::Key_Home);
    type(QStringLiteral("<"));
    // Near the window's end, the window moves on with the cursor.
    QLineEdit* editor = grid_->cellEditor();
    editor->setCursorPosition(static_cast<int>(editor->text().size()) - 10);
    const qsizetype at = editor->text().size() - 10 - 1; // in the text before "<"
    press(Qt::Key_Right);
    type(QStringLiteral("|"));
    grid_->commitEdit();
    QString expected = QLatin1Char('<') + text + QLatin1Char('!');
    expected.insert(at + 2, QLatin1Char('|'));
    EXPECT_TRUE(SameText(grid_->Cell(0, 1), expected));

    // Selecting to the start takes the whole text.
    ASSERT_TRUE(edit());
    press(Qt::Key_End);
    press(Qt::Key_Left);
    press(Qt::Key_Home, Qt::ShiftModifier);
    press(Qt::Key_Delete);
    grid_->commitEdit();
    EXPECT_TRUE(SameText(grid_->Cell(0, 1), QStringLiteral("!")));

    // Opening the editor selects the text, all of it: typing replaces it.
    grid_->setCell(0, 1, text);
    ASSERT_TRUE(edit());
    type(QStringLiteral("new"));
    grid_->commitEdit();
    EXPECT_EQ(grid_->Cell(0, 1), QStringLiteral("new"));

    // Past QLineEdit's usual limit of 32767 characters nothing is cut off.
    grid_->setCell(0, 1, QString(40'000, u'a'));
    ASSERT_TRUE(edit());
    press(Qt::Key_End);
    type(QStringLiteral("b"));
    grid_->commitEdit();
    EXPECT_TRUE(SameText(grid_->Cell(0, 1), QString(40'000, u'a') + QLatin1Char('b')));
}

// --- the history

// Loaded texts as the editor gives them: read on demand, one per cell.
class VectorTexts final : public text::GridTexts {
public:
    explicit VectorTexts(std::vector<std::array<QString, 2>> rows)
        : rows_(std::move(rows))
    {
    }
    int rowCount() const override { return static_cast<int>(rows_.size()); }
    int colCount() const override { return 2; }
    QString text(int col, int row, qsizetype limit = -1) const override
    {
        const QString& text = rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
        return limit >= 0 ? text.left(limit) : text;
    }

private:
    std::vector<std::array<QString, 2>> rows_;
};

TEST_F(GridTest, UndoAndRedoWalkTheUsersChanges)
{
    grid_->setCell(0, 1, QStringLiteral("a"));
    grid_->setCell(1, 1, QStringLiteral("b"));
    EXPECT_FALSE(grid_->undoStack()->canUndo()); // plain calls are no steps

    // A typed edit is a step once it ends; one that changes nothing is none.
    type(QStringLiteral("dog"));
    EXPECT_FALSE(grid_->undoStack()->canUndo());
    press(Qt::Key_Return);
    grid_->setCursor(1, 1);
    press(Qt::Key_F2);
    press(Qt::Key_Return);
    EXPECT_EQ(grid_->undoStack()->count(), 1);

    grid_->editCells(0, 98, {{QStringLiteral("p"), QStringLiteral("q")}, {QStringLiteral("r")}, {QStringLiteral("s")}});
    EXPECT_EQ(grid_->RowCount(), 101);
    grid_->insertRows(1);
    EXPECT_EQ(grid_->Cell(0, 2), "dog");
    grid_->removeRows(2, 1);
    EXPECT_EQ(grid_->Cell(0, 2), "");
    EXPECT_EQ(grid_->RowCount(), 102);

    grid_->undo();
    EXPECT_EQ(grid_->Cell(0, 2), "dog");
    EXPECT_EQ(grid_->Row(), 2); // the cursor goes to what changed
    grid_->undo();
    grid_->undo();
    EXPECT_EQ(grid_->RowCount(), 100);
    EXPECT_EQ(grid_->Cell(0, 98), "");
    EXPECT_EQ(grid_->Cell(0, 99), "");
    grid_->undo();
    EXPECT_EQ(grid_->Cell(0, 1), "a");
    EXPECT_EQ(grid_->Row(), 1);
    EXPECT_FALSE(grid_->undoStack()->canUndo());
    grid_->redo();
    grid_->redo();
    EXPECT_EQ(grid_->Cell(0, 1), "dog");
    EXPECT_EQ(grid_->Cell(0, 100), "s");

    // An edit in progress ends before an undo, and is the step undone.
    grid_->setCursor(1, 5);
    type(QStringLiteral("typed"));
    grid_->undo();
    EXPECT_FALSE(grid_->isEditing());
    EXPECT_EQ(grid_->Cell(1, 5), "");
    grid_->redo();
    EXPECT_EQ(grid_->Cell(1, 5), "typed");

    grid_->clearRows(1);
    EXPECT_EQ(grid_->undoStack()->count(), 0);
}

// Random edits, pastes, row inserts and removals, undos and redos on a grid
// holding loaded texts, against rows in a vector: after every step the texts,
// the row count, and which cells still show their loaded text unchanged.
TEST_F(GridTest, HistoryMatchesAPlainModelOfRows)
{
    struct Cell {
        QString text;
        int loaded = -1; // the loaded row whose text the cell shows unchanged
    };
    using Rows = std::vector<std::array<Cell, 2>>; // grid rows 1..
    constexpr int kLoaded = 12;
    constexpr int kRowCount = 20;
    const unsigned seed = 4711;
    std::mt19937 random(seed);
    const auto pick = [&](int from, int to) { return std::uniform_int_distribution(from, to)(random); };
    const QString words[] = {QString(), QStringLiteral("a"), QStringLiteral("kůň"), QStringLiteral("dog"),
        QStringLiteral("x y")};
    const auto word = [&] { return words[pick(0, static_cast<int>(std::size(words)) - 1)]; };

    for (int round = 0; round < 12; ++round) {
        std::vector<std::array<QString, 2>> loaded;
        Rows rows(kRowCount - 1);
        for (int i = 0; i < kLoaded; ++i) {
            loaded.push_back({QStringLiteral("en%1").arg(i), i % 5 == 4 ? QString() : QStringLiteral("cz%1").arg(i)});
            rows[static_cast<std::size_t>(i)] = {Cell{loaded.back()[0], i}, Cell{loaded.back()[1], i}};
        }
        grid_->clearRows(1);
        grid_->setRowTexts(1, std::make_shared<const VectorTexts>(loaded), kRowCount);
        std::vector<Rows> history{rows};
        std::size_t now = 0;
        std::ostringstream steps;
        const auto step = [&](Rows next) {
            history.resize(now + 1);
            history.push_back(std::move(next));
            ++now;
        };

        for (int n = 0; n < 120; ++n) {
            Rows next = history[now];
            const int count = static_cast<int>(next.size()) + 1;
            switch (pick(0, 6)) {
            case 0: { // a typed edit
                const int col = pick(0, 1);
                const int row = pick(1, count - 1);
                const QString text = word();
                steps << "type " << col << "," << row << " '" << text.toStdString() << "'; ";
                grid_->setCursor(col, row);
                if (text.isEmpty())
                    press(Qt::Key_Backspace);
                else
                    type(text);
                press(Qt::Key_Return);
                if (next[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col)].text != text) {
                    next[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col)] = Cell{text};
                    step(std::move(next));
                }
                break;
            }
            case 1: { // a block of cells, as a paste or a cut writes it
                const int col = pick(0, 1);
                const int row = pick(1, count - 1);
                std::vector<QStringList> block(static_cast<std::size_t>(pick(1, 3)));
                for (QStringList& texts : block)
                    for (int j = col; j < 2; ++j)
                        texts.push_back(word());
                steps << "block " << col << "," << row << " x" << block.size() << "; ";
                grid_->editCells(col, row, block);
                for (std::size_t i = 0; i < block.size(); ++i) {
                    if (row - 1 + i >= next.size())
                        next.emplace_back();
                    for (int j = col; j < 2; ++j)
                        next[row - 1 + i][static_cast<std::size_t>(j)] = Cell{block[i][j - col]};
                }
                step(std::move(next));
                break;
            }
            case 2: {
                const int row = pick(1, count);
                steps << "insert " << row << "; ";
                grid_->insertRows(row);
                next.insert(next.begin() + (row - 1), std::array<Cell, 2>{});
                step(std::move(next));
                break;
            }
            case 3: {
                const int row = pick(1, count - 1);
                const int k = std::min(pick(1, 3), count - row);
                steps << "remove " << row << " x" << k << "; ";
                grid_->removeRows(row, k);
                next.erase(next.begin() + (row - 1), next.begin() + (row - 1 + k));
                next.resize(next.size() + static_cast<std::size_t>(k));
                step(std::move(next));
                break;
            }
            case 4:
            case 5:
                steps << "undo; ";
                grid_->undo();
                if (now > 0)
                    --now;
                break;
            case 6:
                steps << "redo; ";
                grid_->redo();
                if (now + 1 < history.size())
                    ++now;
                break;
            }

            const Rows& expected = history[now];
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", round " << round << ": " << steps.str());
            ASSERT_EQ(grid_->RowCount(), static_cast<int>(expected.size()) + 1);
            for (int row = 1; row < grid_->RowCount(); ++row) {
                for (int col = 0; col < 2; ++col) {
                    const Cell& cell = expected[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col)];
                    ASSERT_EQ(grid_->Cell(col, row), cell.text) << "cell " << col << "," << row;
                    int textsRow = -1;
                    const bool shown = grid_->loadedCell(col, row, &textsRow) != nullptr;
                    ASSERT_EQ(shown ? textsRow : -1, cell.loaded) << "cell " << col << "," << row;
                }
            }
        }
    }
}

} // namespace
