// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/StringAlignGrid.h"

#include "widgets/Controls.h"
#include "widgets/StringGridDelegate.h"
#include "widgets/StringGridModel.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolTip>
#include <QUndoStack>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

namespace {

// The grid line drawn between cells; ColWidth and DefaultRowHeight leave it
// out, as the classic grid does.
constexpr int kGridLine = 1;
constexpr int kDefaultColWidth = 64;

bool IsPrintable(const QString& text)
{
    return !text.isEmpty()
        && std::none_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

bool HasCommandModifier(const QKeyEvent* event)
{
    return event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace

// --- TStringAlignGrid

TStringAlignGrid::TStringAlignGrid(QWidget* parent, int colCount, int rowCount)
    : QTableView(parent)
    , model_(new widgets::StringGridModel(std::max(colCount, 1), std::max(rowCount, 1), this))
    , undoStack_(new QUndoStack(this))
    , delegate_(new widgets::StringGridDelegate(this))
{
    setModel(model_);
    setItemDelegate(delegate_);
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed);
    setSelectionMode(ContiguousSelection);
    setSelectionBehavior(SelectItems);
    setTabKeyNavigation(false);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerItem);
    setDragEnabled(false);
    setAcceptDrops(false);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);

    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setTextElideMode(Qt::ElideNone);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(kDefaultColWidth + kGridLine);
    for (int col = 0; col < ColCount(); ++col)
        header->resizeSection(col, kDefaultColWidth + kGridLine);
    applyRowHeight();
    restoreCursor(0, 1);
}

TStringAlignGrid::~TStringAlignGrid() = default;

int TStringAlignGrid::ColCount() const
{
    return model_->cols();
}

void TStringAlignGrid::setColCount(int count)
{
    count = std::max(count, 1);
    if (count == ColCount())
        return;
    const int old = ColCount();
    undoStack_->clear();
    resetKeeping([&] { model_->setColCount(count); });
    for (int col = old; col < count; ++col)
        horizontalHeader()->resizeSection(col, kDefaultColWidth + kGridLine);
}

int TStringAlignGrid::RowCount() const
{
    return model_->rows();
}

void TStringAlignGrid::setRowCount(int count)
{
    count = std::max(count, 1);
    const int col = Col();
    const int row = Row();
    undoStack_->clear();
    model_->setRowCount(count);
    // The classic grid keeps its cursor, pulled up into a shrunk grid.
    if (count > 1 && (!currentIndex().isValid() || row >= count))
        restoreCursor(col, std::min(row, count - 1));
}

int TStringAlignGrid::ColWidth(int col) const
{
    if (col < 0 || col >= ColCount())
        return 0;
    return horizontalHeader()->sectionSize(col) - kGridLine;
}

void TStringAlignGrid::setColWidth(int col, int width)
{
    if (col < 0 || col >= ColCount())
        return;
    horizontalHeader()->resizeSection(col, std::max(width, 0) + kGridLine);
}

void TStringAlignGrid::setDefaultRowHeight(int height)
{
    rowHeight_ = std::max(height, 1);
    applyRowHeight();
}

void TStringAlignGrid::applyRowHeight()
{
    const int pitch = rowHeight_ + kGridLine;
    verticalHeader()->setDefaultSectionSize(pitch);
    horizontalHeader()->setFixedHeight(pitch);
}

QString TStringAlignGrid::Cell(int col, int row) const
{
    return model_->text(col, row);
}

void TStringAlignGrid::setCell(int col, int row, const QString& text)
{
    undoStack_->clear();
    model_->setText(col, row, text);
}

template <class Fn> void TStringAlignGrid::resetKeeping(Fn&& fn)
{
    const int col = Col();
    const int row = Row();
    const int top = TopRow();
    std::vector<int> widths;
    for (int c = 0; c < ColCount(); ++c)
        widths.push_back(horizontalHeader()->sectionSize(c));
    discardEdit();
    undoStack_->clear();
    fn();
    for (int c = 0; c < std::min<int>(ColCount(), static_cast<int>(widths.size())); ++c)
        horizontalHeader()->resizeSection(c, widths[static_cast<std::size_t>(c)]);
    restoreCursor(std::min(col, ColCount() - 1), std::min(row, std::max(RowCount() - 1, 1)));
    setTopRow(top);
}

void TStringAlignGrid::setRows(int firstRow, const std::vector<QStringList>& rows, int rowCount)
{
    if (firstRow < 0)
        return;
    resetKeeping([&] { model_->assignRows(firstRow, rows, rowCount); });
}

void TStringAlignGrid::setRowTexts(int firstRow, std::shared_ptr<const text::GridTexts> texts, int rowCount)
{
    if (firstRow < 0 || !texts)
        return;
    resetKeeping([&] { model_->assignTexts(firstRow, std::move(texts), rowCount); });
}

const text::GridTexts* TStringAlignGrid::loadedCell(int col, int row, int* textsRow) const
{
    return model_->loadedCell(col, row, textsRow);
}

void TStringAlignGrid::clearRows(int firstRow)
{
    discardEdit();
    undoStack_->clear();
    model_->clearRows(firstRow);
}

// --- the history

namespace {

// A step whose change and its reverse are given as functions.
class GridStep final : public QUndoCommand {
public:
    GridStep(std::function<void()> redo, std::function<void()> undo)
        : redo_(std::move(redo))
        , undo_(std::move(undo))
    {
    }
    void redo() override { redo_(); }
    void undo() override { undo_(); }

private:
    std::function<void()> redo_;
    std::function<void()> undo_;
};

} // namespace

void TStringAlignGrid::pushStep(std::function<void()> redo, std::function<void()> undo)
{
    undoStack_->push(new GridStep(std::move(redo), std::move(undo)));
}

void TStringAlignGrid::undo()
{
    commitEdit();
    undoStack_->undo();
}

void TStringAlignGrid::redo()
{
    commitEdit();
    undoStack_->redo();
}

void TStringAlignGrid::showChange(int col, int row, int col2, int row2)
{
    setCursor(col, row);
    col2 = std::min(col2, ColCount() - 1);
    row2 = std::min(row2, RowCount() - 1);
    if ((col2 != col || row2 != row) && col2 >= col && row2 >= row && RowCount() > 1)
        selectionModel()->select(QItemSelection(indexOf(col, row), indexOf(col2, row2)),
            QItemSelectionModel::ClearAndSelect);
}

void TStringAlignGrid::editorCommitted(const QModelIndex& index, const QString& text)
{
    const int col = index.column();
    const int row = index.row() + 1;
    // An edit that changed nothing leaves a loaded cell loaded.
    if (model_->holds(col, row, text))
        return;
    const std::optional<QString> before = model_->written(col, row);
    // The edit may end by moving the cursor on; only a redo moves it back.
    auto first = std::make_shared<bool>(true);
    pushStep(
        [this, col, row, text, first] {
            model_->store(col, row, text);
            model_->cellsChanged(col, row, col, row);
            if (!std::exchange(*first, false))
                showChange(col, row, col, row);
        },
        [this, col, row, before] {
            model_->restoreWritten(col, row, before);
            model_->cellsChanged(col, row, col, row);
            showChange(col, row, col, row);
        });
}

void TStringAlignGrid::editCells(int col, int row, const std::vector<QStringList>& block)
{
    if (block.empty() || col < 0 || col >= ColCount() || row < 1)
        return;
    qsizetype width = 0;
    for (const QStringList& texts : block)
        width = std::max(width, texts.size());
    const int cols = static_cast<int>(std::min<qsizetype>(width, ColCount() - col));
    if (cols <= 0)
        return;
    commitEdit();
    const int rows = static_cast<int>(block.size());
    const int oldCount = RowCount();
    const int added = std::max(row + rows - oldCount, 0);
    // What each cell held, to give back; the rows added held nothing.
    auto before = std::make_shared<std::vector<std::optional<QString>>>();
    before->reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            before->push_back(row + i < oldCount ? model_->written(col + j, row + i) : std::nullopt);
    auto after = std::make_shared<const std::vector<QStringList>>(block);
    pushStep(
        [this, col, row, rows, cols, oldCount, added, after] {
            if (added > 0)
                model_->insertRows(oldCount, added);
            for (int i = 0; i < rows; ++i) {
                const QStringList& texts = (*after)[static_cast<std::size_t>(i)];
                for (int j = 0; j < cols; ++j)
                    model_->store(col + j, row + i, texts.value(j));
            }
            model_->cellsChanged(col, row, col + cols - 1, row + rows - 1);
            showChange(col, row, col + cols - 1, row + rows - 1);
        },
        [this, col, row, rows, cols, oldCount, added, before] {
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < cols; ++j)
                    model_->restoreWritten(col + j, row + i,
                        (*before)[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) + j]);
            model_->cellsChanged(col, row, col + cols - 1, row + rows - 1);
            if (added > 0)
                model_->removeRows(oldCount, added);
            showChange(col, row, col + cols - 1, std::min(row + rows, RowCount()) - 1);
        });
}

void TStringAlignGrid::insertRows(int row, int count)
{
    row = std::clamp(row, 1, RowCount());
    if (count <= 0)
        return;
    commitEdit();
    pushStep(
        [this, row, count] {
            const int col = Col();
            model_->insertRows(row, count);
            showChange(col, row, col, row);
        },
        [this, row, count] {
            const int col = Col();
            model_->removeRows(row, count);
            showChange(col, row, col, row);
        });
}

void TStringAlignGrid::removeRows(int row, int count)
{
    if (row < 1 || row >= RowCount())
        return;
    count = std::min(count, RowCount() - row);
    if (count <= 0)
        return;
    commitEdit();
    auto taken = std::make_shared<widgets::StringGridModel::TakenRows>();
    pushStep(
        [this, row, count, taken] {
            const int col = Col();
            *taken = model_->removeRows(row, count);
            model_->insertRows(RowCount(), count);
            showChange(col, row, col, row);
        },
        [this, row, count, taken] {
            model_->removeRows(RowCount() - count, count);
            model_->putRows(row, *taken);
            *taken = {};
            showChange(0, row, ColCount() - 1, row + count - 1);
        });
}

void TStringAlignGrid::refuse(const QString& reason)
{
    widgets::Beep();
    if (reason.isEmpty())
        return;
    const QRect cell = visualRect(currentIndex());
    const QPoint at = cell.isValid() ? cell.bottomLeft() : QPoint(0, 0);
    QToolTip::showText(viewport()->mapToGlobal(at), reason, viewport());
}

QModelIndex TStringAlignGrid::indexOf(int col, int row) const
{
    return model_->index(row - 1, col);
}

int TStringAlignGrid::Col() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : 0;
}

int TStringAlignGrid::Row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 1;
}

QItemSelectionModel::SelectionFlags TStringAlignGrid::selectionCommand(const QModelIndex& index,
    const QEvent* event) const
{
    // A cursor set by the program selects just its cell, whatever keys the
    // user holds at that moment (Shift+Enter moves the cursor too).
    if (settingCursor_ && !event)
        return QItemSelectionModel::ClearAndSelect;
    return QTableView::selectionCommand(index, event);
}

void TStringAlignGrid::setCursor(int col, int row)
{
    if (RowCount() < 2)
        return;
    col = std::clamp(col, 0, ColCount() - 1);
    row = std::clamp(row, 1, RowCount() - 1);
    settingCursor_ = true;
    setCurrentIndex(indexOf(col, row));
    settingCursor_ = false;
}

void TStringAlignGrid::restoreCursor(int col, int row)
{
    const bool scroll = hasAutoScroll();
    setAutoScroll(false);
    setCursor(col, row);
    setAutoScroll(scroll);
}

int TStringAlignGrid::TopRow() const
{
    if (pendingTopRow_ > 0)
        return pendingTopRow_;
    // Scrolled by items: the value is the index of the first row shown.
    return verticalScrollBar()->value() + 1;
}

void TStringAlignGrid::setTopRow(int row)
{
    row = std::clamp(row, 1, std::max(RowCount() - 1, 1));
    if (!isVisible()) {
        // The scroll range needs the real viewport; apply it once shown.
        pendingTopRow_ = row;
        return;
    }
    pendingTopRow_ = 0;
    executeDelayedItemsLayout();
    updateGeometries();
    verticalScrollBar()->setValue(row - 1);
}

void TStringAlignGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    if (pendingTopRow_ > 0)
        setTopRow(pendingTopRow_);
}

// --- editing

void TStringAlignGrid::editorOpened(QLineEdit* editor, const QModelIndex& index)
{
    editor_ = editor;
    editIndex_ = index;
}

QLineEdit* TStringAlignGrid::cellEditor() const
{
    // An editor dropped by the view (its row removed, the model reset) is
    // no longer registered for its index.
    if (editor_ && editIndex_.isValid() && indexWidget(editIndex_) == editor_)
        return editor_;
    return nullptr;
}

bool TStringAlignGrid::isEditing() const
{
    return cellEditor() != nullptr;
}

void TStringAlignGrid::commitEdit()
{
    if (QLineEdit* editor = cellEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TStringAlignGrid::discardEdit()
{
    if (QLineEdit* editor = cellEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void TStringAlignGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (editor == editor_) {
        editor_ = nullptr;
        editIndex_ = QPersistentModelIndex();
    }
    // Ending an edit never opens the next cell for editing.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
}

bool TStringAlignGrid::focusNextPrevChild(bool next)
{
    // Tab is not the grid's: it moves the focus to the next control.
    return QWidget::focusNextPrevChild(next);
}

bool TStringAlignGrid::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key == passedOnKey_) {
            // A key of the cell editor that neither it nor the grid used; it
            // goes on to the window, and the owner has seen it already.
            passedOnKey_ = nullptr;
            key->ignore();
            return false;
        }
        passedOnKey_ = nullptr;
        // Every key, Tab included, before the grid handles it.
        emit keyDown(key);
    }
    return QTableView::event(event);
}

void TStringAlignGrid::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (QLineEdit* editor = cellEditor(); editor && !enter) {
        // A key sent to the grid itself while a cell is being edited belongs
        // to the cell editor.
        forwardedKey_ = event;
        QCoreApplication::sendEvent(editor, event);
        forwardedKey_ = nullptr;
        event->accept();
        return;
    }

    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter switches the editing of the current cell on (and off again
        // when it reaches the view rather than the cell editor).
        if (isEditing())
            commitEdit();
        else if (currentIndex().isValid())
            edit(currentIndex());
        event->accept();
        return;
    case Qt::Key_Backspace:
        // Starts editing like a character: the old text goes.
        if (currentIndex().isValid()) {
            forwardedKey_ = event;
            edit(currentIndex(), AnyKeyPressed, event);
            forwardedKey_ = nullptr;
        }
        event->accept();
        return;
    default:
        break;
    }

    const QString text = event->text();
    if (!text.isEmpty() && !HasCommandModifier(event)) {
        if (!IsPrintable(text)) {
            event->ignore(); // Escape, Delete and the like: nothing for the grid
            return;
        }
        if (textFilter_)
            if (const QString why = textFilter_(text); !why.isEmpty()) {
                refuse(why);
                event->accept();
                return;
            }
    }
    // A printable key opens the cell editor and is handed on to it; it then
    // goes no further.
    forwardedKey_ = event;
    QTableView::keyPressEvent(event);
    forwardedKey_ = nullptr;
    if (isEditing())
        event->accept();
}

bool TStringAlignGrid::editorKeyPress(QWidget* editor, QKeyEvent* event)
{
    passedOnKey_ = nullptr;
    if (event != forwardedKey_) {
        emit keyDown(event);
        // The handler moved the cursor, which ended the editing: the key
        // has done its work.
        if (cellEditor() != editor)
            return true;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitEdit();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        commitEdit();
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return true;
    default:
        return false;
    }
}

void TStringAlignGrid::editorKeyUnused(QKeyEvent* event)
{
    // Keys without text (Up, Down, Page Up...) move the cursor, which ends
    // the editing.
    if (event->text().isEmpty() || HasCommandModifier(event))
        QTableView::keyPressEvent(event);
    if (!event->isAccepted())
        passedOnKey_ = event;
}
