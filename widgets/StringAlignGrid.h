// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TStringAlignGrid: a classic string grid on Qt's model/view.
//
// Rows and columns are numbered as in the classic grid: row 0 is the fixed
// header row (shown by the horizontal header), rows 1 .. RowCount-1 are the
// data rows, and RowCount counts the header row. The texts live in one flat
// vector owned by the grid's model, so tens of thousands of rows load at
// once without a widget or an item object per cell.
//
// Editing: a printable character or Backspace typed into the current cell
// starts editing it with that key (the old text is replaced); F2 and a double
// click edit it keeping the text, and Enter switches the editing on and off.
// The typed text becomes the cell's when the editing ends by moving to
// another cell, by Enter, by the grid losing the focus or by commitEdit();
// Escape ends it restoring the old text. Tab and Shift+Tab are not taken by
// the grid: they end an edit (keeping the text) and move the focus on. The
// Menu key and Shift+F10 ask for the context menu at the cursor's cell, as a
// right click there does (customContextMenuRequested, or contextMenuEvent).
//
// The user's changes (a cell's edit once it ends, and the block, row and
// undo calls below) go into a history that undo() and redo() walk; the
// owner gives them keys and menus.
//
// The grid works the same while hidden: the editor fills it, and places its
// cursor and first row, before the window is shown.
#include "widgets/GridHistory.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class QLineEdit;

namespace text {
class GridTexts;
} // namespace text
namespace widgets {
class StringGridModel;
class StringGridDelegate;
class StringGridEditor;
} // namespace widgets

class TStringAlignGrid : public QTableView {
    Q_OBJECT
public:
    // Says why text typed or pasted into a cell editor may not go in, in
    // words for the user, or gives an empty string when it may. A refused
    // piece goes in not at all: the grid beeps and shows the reason at the
    // cell (see refuse).
    using TextFilter = std::function<QString(const QString& text)>;

    explicit TStringAlignGrid(QWidget* parent = nullptr, int colCount = 5, int rowCount = 5);
    ~TStringAlignGrid() override;

    // --- size
    int ColCount() const;
    void setColCount(int count); // at least 1; texts of kept columns stay
    int RowCount() const;
    // At least 1 (the header row). Texts of the kept rows stay; growing adds
    // empty rows, or shows texts written beyond the old count; texts of rows
    // from the new count on are dropped. The cursor stays, pulled up into a
    // shrunk grid.
    void setRowCount(int count);

    // Width of a column's cells without the grid line (the classic ColWidths).
    int ColWidth(int col) const;
    void setColWidth(int col, int width);
    // Height of a row's cells without the grid line (the classic
    // DefaultRowHeight); the header row has the same height.
    int DefaultRowHeight() const { return rowHeight_; }
    void setDefaultRowHeight(int height);

    // --- texts
    // Row 0 is the header. An out-of-range column or a negative row reads
    // as empty and is not written. A row at or beyond RowCount may be
    // written: its text is kept and shows once RowCount grows to include it.
    QString Cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);

    // Bulk load in one model reset: rows[i] becomes row firstRow + i (its
    // columns beyond the list's size become empty). With rowCount >= 1 the
    // grid then has that many rows; otherwise it grows, if needed, to hold
    // the rows given. An edit in progress is discarded; the cursor and the
    // first visible row stay where they were, within the new size.
    void setRows(int firstRow, const std::vector<QStringList>& rows, int rowCount = -1);
    // The same with texts that are read only when a cell is shown or asked
    // for (see GridTexts): a lesson of millions of rows loads at the cost of
    // its bytes. Cells written later are kept in front of them.
    void setRowTexts(int firstRow, std::shared_ptr<const text::GridTexts> texts, int rowCount = -1);
    // The texts that cell (col, row) still shows as they were given to
    // setRowTexts, and the row of them it shows; nullptr once the cell has been
    // written, or when it holds no such text. Lets a caller that gave the
    // texts take a long lesson back without converting every cell.
    const text::GridTexts* loadedCell(int col, int row, int* textsRow) const;
    // Empties every text of the rows from firstRow on (the row count stays).
    // An edit in progress is discarded.
    void clearRows(int firstRow = 1);

    // --- cursor cell and scrolling
    int Col() const;
    int Row() const; // 1 .. RowCount-1
    void setCol(int col) { setCursor(col, Row()); }
    void setRow(int row) { setCursor(Col(), row); }
    // Moves the cursor cell (clamped into the grid), making it the selection
    // and scrolling it into view. Ends an edit in progress, keeping its text.
    void setCursor(int col, int row);
    using QTableView::setCursor; // the mouse pointer, as on any widget

    // First data row shown under the header; set while hidden, it takes
    // effect when the grid is shown.
    int TopRow() const;
    void setTopRow(int row);

    // --- editing
    bool isEditing() const;
    QLineEdit* cellEditor() const; // the open cell editor, or nullptr
    // Ends the editing of the current cell keeping the typed text. Nothing
    // happens when no cell is being edited.
    void commitEdit();
    void setTextFilter(TextFilter filter) { textFilter_ = std::move(filter); }
    const TextFilter& textFilter() const { return textFilter_; }
    // Beeps and, for a reason that is not empty, shows it in a tooltip at
    // the cursor's cell.
    void refuse(const QString& reason);

    // --- the history of the user's changes
    // Each edit of a cell that ends with a new text, and each call below, is
    // one step. The plain calls above that change texts or rows (setCell,
    // setRows, setRowTexts, clearRows, setRowCount, setColCount) are not
    // steps: they clear the history, whose steps would no longer fit the
    // texts. A step keeps cells that still show loaded texts (loadedCell)
    // as such, so undoing gives them back exactly. The history is bounded
    // (see GridHistory): about 64 MiB and 10,000 steps, the oldest dropped
    // first.
    widgets::GridHistory* undoStack() const { return undoStack_.get(); }
    // Both end an edit in progress first, keeping its text, then put the
    // cursor on what changed.
    void undo();
    void redo();
    // Writes block[i][j] into cell (col + j, row + i), growing the grid to
    // hold the last row; columns beyond the grid are left out.
    void editCells(int col, int row, const std::vector<QStringList>& block);
    // Inserts `count` empty rows in front of row (1 .. RowCount); the grid
    // grows by them.
    void insertRows(int row, int count = 1);
    // Removes rows row .. row+count-1 (at most to the last row); the rows
    // below move up and as many empty rows come in at the bottom, so the
    // row count stays.
    void removeRows(int row, int count);

signals:
    // Every key pressed in the grid or in its cell editor (Tab included),
    // once, before the grid handles it. A handler may move the cursor; the
    // key then goes on to the grid, except that a move ending an edit in
    // progress (keeping its text) uses the key up: Enter in a cell editor
    // whose handler moves the cursor leaves the new cell not being edited,
    // Enter on a cell not being edited starts editing the cell moved to.
    // Keys that neither the grid nor its cell editor use go on to the window.
    void keyDown(QKeyEvent* event);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class widgets::StringGridDelegate;
    friend class widgets::StringGridEditor;

    // Called by the cell editor's event filter; true when the key is done.
    bool editorKeyPress(QWidget* editor, QKeyEvent* event);
    // The cell editor's text for index, as its edit ends: a step when it
    // differs from the cell's.
    void editorCommitted(const QModelIndex& index, const QString& text);
    // Runs a step's change: the first time now, then on undo and redo.
    // bytes: what the step holds in memory (see GridHistory::Step).
    void pushStep(std::function<void()> redo, std::function<void()> undo, std::function<std::size_t()> bytes);
    // Puts the cursor on cell (col, row) and selects up to (col2, row2).
    void showChange(int col, int row, int col2, int row2);
    // The Menu key or Shift+F10 on the grid: a context menu request for the
    // cursor's cell, as a right click there makes.
    void openMenuFromKeyboard(Qt::KeyboardModifiers modifiers);
    // A key that the cell editor had no use for: the grid's navigation.
    void editorKeyUnused(QKeyEvent* event);
    void editorOpened(QLineEdit* editor, const QModelIndex& index);
    // Runs fn, which resets the model, keeping cursor and first row.
    template <class Fn> void resetKeeping(Fn&& fn);
    void restoreCursor(int col, int row);
    void discardEdit();
    void applyRowHeight();
    QModelIndex indexOf(int col, int row) const;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
        const QEvent* event = nullptr) const override;

    widgets::StringGridModel* model_;
    std::unique_ptr<widgets::GridHistory> undoStack_;
    widgets::StringGridDelegate* delegate_;
    QPointer<QLineEdit> editor_;
    QPersistentModelIndex editIndex_;
    bool settingCursor_ = false;
    TextFilter textFilter_;
    int rowHeight_ = 24;
    int pendingTopRow_ = 0;                   // set while hidden, applied when shown
    const QKeyEvent* forwardedKey_ = nullptr; // a key the grid hands to a new editor
    const QKeyEvent* passedOnKey_ = nullptr;  // an editor key going on to the window
};
