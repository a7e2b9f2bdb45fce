// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/StringAlignGrid.h"

#include "widgets/CellBlock.h"
#include "widgets/Controls.h"
#include "widgets/StringGridDelegate.h"
#include "widgets/StringGridModel.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolTip>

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
    , undoStack_(std::make_unique<widgets::GridHistory>())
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

// A step whose change, its reverse and its size are given as functions.
class GridStep final : public widgets::GridHistory::Step {
public:
    GridStep(std::function<void()> redo, std::function<void()> undo, std::function<std::size_t()> bytes)
        : redo_(std::move(redo))
        , undo_(std::move(undo))
        , bytes_(std::move(bytes))
    {
    }
    void redo() override { redo_(); }
    void undo() override { undo_(); }
    std::size_t bytes() const override { return sizeof(GridStep) + bytes_(); }

private:
    std::function<void()> redo_;
    std::function<void()> undo_;
    std::function<std::size_t()> bytes_;
};

// What a string holds in memory, about: its characters and its header.
std::size_t StringBytes(const QString& text)
{
    return sizeof(QString) + (text.isEmpty() ? 0 : 2 * sizeof(void*) + sizeof(QChar) * std::size_t(text.capacity()));
}

} // namespace

void TStringAlignGrid::pushStep(std::function<void()> redo, std::function<void()> undo,
    std::function<std::size_t()> bytes)
{
    undoStack_->push(std::make_unique<GridStep>(std::move(redo), std::move(undo), std::move(bytes)));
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
        },
        [text, before] { return StringBytes(text) + (before ? StringBytes(*before) : 0); });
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
    // The texts the cells hold of their own (not loaded ones), as undo
    // needs them, in one buffer: taken before the change, and again, as the
    // change left them, when it is undone. So the history never keeps a
    // second copy of what the grid shows: done, the step holds what the
    // cells held before; undone, what they got.
    const auto take = [this, col, row, rows, cols](widgets::CellBlock& block, int count) {
        block.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), 0);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j) {
                // Rows from count on are added by the change: they held nothing.
                if (const std::optional<QString> text = row + i < count ? model_->written(col + j, row + i)
                                                                        : std::nullopt)
                    block.append(*text);
                else
                    block.appendAbsent();
            }
        block.squeeze();
    };
    const auto put = [this, col, row, rows, cols](const widgets::CellBlock& block) {
        std::size_t k = 0;
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j, ++k)
                model_->restoreWritten(col + j, row + i,
                    block.absent(k) ? std::nullopt : std::optional<QString>(block.text(k).toString()));
    };
    auto before = std::make_shared<widgets::CellBlock>();
    take(*before, oldCount);
    auto after = std::make_shared<widgets::CellBlock>();
    // The first run, within this call, writes the given strings themselves.
    const std::vector<QStringList>* given = &block;
    auto first = std::make_shared<bool>(true);
    pushStep(
        [this, col, row, rows, cols, oldCount, added, after, given, first, put] {
            if (added > 0)
                model_->insertRows(oldCount, added);
            if (std::exchange(*first, false)) {
                for (int i = 0; i < rows; ++i) {
                    const QStringList& texts = (*given)[static_cast<std::size_t>(i)];
                    for (int j = 0; j < cols; ++j)
                        model_->store(col + j, row + i, j < texts.size() ? texts[j] : QString());
                }
            } else {
                put(*after);
                *after = widgets::CellBlock();
            }
            model_->cellsChanged(col, row, col + cols - 1, row + rows - 1);
            showChange(col, row, col + cols - 1, row + rows - 1);
        },
        [this, col, row, rows, cols, oldCount, added, before, after, take, put] {
            take(*after, RowCount());
            put(*before);
            model_->cellsChanged(col, row, col + cols - 1, row + rows - 1);
            if (added > 0)
                model_->removeRows(oldCount, added);
            showChange(col, row, col + cols - 1, std::min(row + rows, RowCount()) - 1);
        },
        [before, after] { return before->bytes() + after->bytes(); });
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
        },
        [] { return std::size_t{0}; });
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
    // What the rows taken out hold, counted once at each redo.
    auto held = std::make_shared<std::size_t>(0);
    pushStep(
        [this, row, count, taken, held] {
            const int col = Col();
            *taken = model_->removeRows(row, count);
            *held = taken->runs.capacity() * sizeof(widgets::StringGridModel::LoadedRun);
            for (const auto& [key, text] : taken->written)
                *held += sizeof(key) + StringBytes(text);
            model_->insertRows(RowCount(), count);
            showChange(col, row, col, row);
        },
        [this, row, count, taken, held] {
            model_->removeRows(RowCount() - count, count);
            model_->putRows(row, *taken);
            *taken = {};
            *held = 0;
            showChange(0, row, ColCount() - 1, row + count - 1);
        },
        [held] { return *held; });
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

void TStringAlignGrid::openMenuFromKeyboard(Qt::KeyboardModifiers modifiers)
{
    // Where a right click on the cursor's cell asks for it, within what
    // shows of the cell.
    const QRect shown = visualRect(currentIndex()).intersected(viewport()->rect());
    const QPoint at = shown.isValid() ? shown.center() : QPoint(0, 0);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at), modifiers);
    QCoreApplication::sendEvent(viewport(), &menu);
}

bool TStringAlignGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        // The platform's own answer to the Menu key (X11, Wayland), which
        // comes before the key itself; the key then goes to the open menu.
        // The menu opens at the cursor's cell, not where the mouse is.
        openMenuFromKeyboard(static_cast<QContextMenuEvent*>(event)->modifiers());
        event->accept();
        return true;
    }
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

    // The Menu key and Shift+F10 open the context menu as a right click on
    // the cursor's cell does.
    const bool menuKey = event->key() == Qt::Key_Menu && !HasCommandModifier(event);
    if (menuKey || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        openMenuFromKeyboard(event->modifiers());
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
