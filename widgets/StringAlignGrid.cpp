// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/StringAlignGrid.h"

#include "widgets/Controls.h"
#include "widgets/LineEditModel.h"
#include "widgets/StringGridModel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QUndoStack>
#include <QValidator>

#include <algorithm>
#include <cstddef>
#include <limits>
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

// The piece that an edit put into `before` to give `after`: what remains of
// `after` once the common start and end are taken off. For a typed character
// or a paste this is exactly the inserted text (or, when the same characters
// repeat around the place, a rotation of it with the same characters).
QString InsertedText(const QString& before, const QString& after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    return after.mid(prefix, after.size() - prefix - suffix);
}

} // namespace

namespace widgets {

// --- the cell editor

// Refuses what the grid's text filter refuses, however it gets into the edit
// (typing, pasting by key or menu, dropping, input methods): the line edit
// undoes a change that the validator calls invalid, whole.
class InsertionFilter final : public QValidator {
public:
    InsertionFilter(const TStringAlignGrid* grid, QObject* parent)
        : QValidator(parent)
        , grid_(grid)
    {
    }

    void setBaseline(const QString& text) { baseline_ = text; }
    // Why the last piece was refused, once.
    QString takeRefusal() { return std::exchange(refusal_, QString()); }

    State validate(QString& input, int&) const override
    {
        if (const TStringAlignGrid::TextFilter& filter = grid_->textFilter()) {
            const QString inserted = InsertedText(baseline_, input);
            if (!inserted.isEmpty())
                if (QString why = filter(inserted); !why.isEmpty()) {
                    refusal_ = std::move(why);
                    return Invalid;
                }
        }
        baseline_ = input; // the line edit keeps what is not invalid
        return Acceptable;
    }

private:
    const TStringAlignGrid* grid_;
    mutable QString baseline_;
    mutable QString refusal_;
};

// The cell editor. The text, cursor, selection and undo history live in a
// LineEditModel, which follows QLineEdit's rules on the whole text; the line
// edit shows only a window of it around the cursor, so that a keystroke lays
// out what can show rather than the whole text. Every key of the line edit
// is done on the model and the window then shown again, so a key gives the
// text it gives in a plain QLineEdit, whatever the selection spans. What the
// line edit does without a key (the mouse, an input method, a drop) is read
// back into the model.
class StringGridEditor final : public QLineEdit {
public:
    StringGridEditor(TStringAlignGrid* grid, QWidget* parent)
        : QLineEdit(parent)
        , grid_(grid)
        , filter_(new InsertionFilter(grid, this))
    {
        setFrame(false);
        setMaxLength(std::numeric_limits<int>::max()); // not QLineEdit's 32767
        setValidator(filter_);
        connect(this, &QLineEdit::inputRejected, this, [this] { grid_->refuse(filter_->takeRefusal()); });
        model_.setInsertFilter([this](const QString& piece) { return accepts(piece); });
        connect(this, &QLineEdit::cursorPositionChanged, this, [this] { readSelection(); });
        connect(this, &QLineEdit::selectionChanged, this, [this] { readSelection(); });
        connect(this, &QLineEdit::textEdited, this, [this] { readEdit(); });
    }

    void load(const QString& text)
    {
        model_.setText(text);
        // As the view selects a new editor's text, before the first key.
        model_.selectAll();
        from_ = 0;
        showModel();
    }

    // The cell's text as edited.
    QString fullText() const { return model_.text(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            QLineEdit::keyPressEvent(event);
        else
            doKey(event);
        if (event->isAccepted())
            showModel();
        else
            grid_->editorKeyUnused(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu* menu = createStandardContextMenu();
        if (!menu)
            return;
        // The menu's commands work on the whole text, like the keys.
        const bool selected = model_.hasSelectedText();
        const auto rewire = [&](const char* name, bool enabled, auto&& fn) {
            for (QAction* action : menu->actions()) {
                if (action->objectName() != QLatin1String(name))
                    continue;
                disconnect(action, &QAction::triggered, nullptr, nullptr);
                action->setEnabled(enabled);
                connect(action, &QAction::triggered, this, [this, fn] {
                    fn();
                    showModel();
                });
            }
        };
        rewire("edit-undo", model_.isUndoAvailable(), [this] { model_.undo(); });
        rewire("edit-redo", model_.isRedoAvailable(), [this] { model_.redo(); });
        rewire("edit-cut", selected, [this] { cut(); });
        rewire("edit-copy", selected, [this] { copy(QClipboard::Clipboard); });
        rewire("edit-paste", !QGuiApplication::clipboard()->text().isEmpty(), [this] { paste(QClipboard::Clipboard); });
        rewire("edit-delete", selected, [this] { model_.deleteSelected(); });
        rewire("select-all", model_.size() > 0 && !(selected && model_.selectedText().size() == model_.size()),
            [this] { model_.selectAll(); });
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }

private:
    // How Left and Right treat a selection on this platform: QLineEdit
    // collapses it to its end, except with Windows keys, where the cursor
    // steps from where it is. Asked of a QLineEdit once.
    static bool arrowsCollapseSelection()
    {
        static const bool collapse = [] {
            QLineEdit probe(QStringLiteral("ab"));
            probe.setSelection(0, 1);
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QCoreApplication::sendEvent(&probe, &right);
            return probe.cursorPosition() == 1;
        }();
        return collapse;
    }

    // QWidgetLineControl::processKeyEvent on the model, in its order (one
    // key may match more than one standard key).
    void doKey(QKeyEvent* event)
    {
        LineEditModel& m = model_;
        const bool rtl = m.isRightToLeft();
        const int ahead = rtl ? -1 : 1;
        bool unknown = false;
        if (event->matches(QKeySequence::Undo)) {
            m.undo();
        } else if (event->matches(QKeySequence::Redo)) {
            m.redo();
        } else if (event->matches(QKeySequence::SelectAll)) {
            m.selectAll();
        } else if (event->matches(QKeySequence::Copy)) {
            copy(QClipboard::Clipboard);
        } else if (event->matches(QKeySequence::Paste)) {
            const bool selectionClipboard = event->key() == Qt::Key_Insert
                && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && !arrowsCollapseSelection();
            paste(selectionClipboard ? QClipboard::Selection : QClipboard::Clipboard);
        } else if (event->matches(QKeySequence::Cut)) {
            cut();
        } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
            selectRange(m.cursor(), m.size());
            copy(QClipboard::Clipboard);
            m.del();
        } else if (event->matches(QKeySequence::MoveToStartOfLine)
            || event->matches(QKeySequence::MoveToStartOfBlock)) {
            m.home(false);
        } else if (event->matches(QKeySequence::MoveToEndOfLine) || event->matches(QKeySequence::MoveToEndOfBlock)) {
            m.end(false);
        } else if (event->matches(QKeySequence::SelectStartOfLine)
            || event->matches(QKeySequence::SelectStartOfBlock)) {
            m.home(true);
        } else if (event->matches(QKeySequence::SelectEndOfLine) || event->matches(QKeySequence::SelectEndOfBlock)) {
            m.end(true);
        } else if (event->matches(QKeySequence::MoveToNextChar)) {
            if (m.hasSelectedText() && arrowsCollapseSelection())
                m.moveCursor(m.selectionEnd(), false);
            else
                m.cursorForward(false, ahead);
        } else if (event->matches(QKeySequence::SelectNextChar)) {
            m.cursorForward(true, ahead);
        } else if (event->matches(QKeySequence::MoveToPreviousChar)) {
            if (m.hasSelectedText() && arrowsCollapseSelection())
                m.moveCursor(m.selectionStart(), false);
            else
                m.cursorForward(false, -ahead);
        } else if (event->matches(QKeySequence::SelectPreviousChar)) {
            m.cursorForward(true, -ahead);
        } else if (event->matches(QKeySequence::MoveToNextWord)) {
            rtl ? m.cursorWordBackward(false) : m.cursorWordForward(false);
        } else if (event->matches(QKeySequence::MoveToPreviousWord)) {
            rtl ? m.cursorWordForward(false) : m.cursorWordBackward(false);
        } else if (event->matches(QKeySequence::SelectNextWord)) {
            rtl ? m.cursorWordBackward(true) : m.cursorWordForward(true);
        } else if (event->matches(QKeySequence::SelectPreviousWord)) {
            rtl ? m.cursorWordForward(true) : m.cursorWordBackward(true);
        } else if (event->matches(QKeySequence::Delete)) {
            m.del();
        } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
            // A selection grows by the word first, as in Qt 6.4; with
            // nothing then selected, the next character goes.
            m.cursorWordForward(true);
            m.del();
        } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
            m.cursorWordBackward(true);
            if (m.hasSelectedText())
                m.del();
        } else if (event->matches(QKeySequence::DeleteCompleteLine)) {
            selectRange(0, m.size());
            copy(QClipboard::Clipboard);
            m.del();
        } else if (event->modifiers() & Qt::ControlModifier) {
            switch (event->key()) {
            case Qt::Key_Backspace:
                m.cursorWordBackward(true);
                m.del();
                break;
            case Qt::Key_Up: // completion, which a cell has not
            case Qt::Key_Down:
                break;
            default:
                unknown = true;
            }
        } else if (event->key() == Qt::Key_Backspace) {
            m.backspace();
        } else {
            unknown = true;
        }
        if (event->key() == Qt::Key_Direction_L || event->key() == Qt::Key_Direction_R)
            unknown = false;

        if (unknown && acceptableInput(event)) {
            if (!m.insert(event->text()))
                emit inputRejected();
            event->accept();
            return;
        }
        if (unknown) {
            event->ignore();
            return;
        }
        if (QGuiApplication::clipboard()->supportsSelection())
            copy(QClipboard::Selection);
        event->accept();
    }

    // QInputControl::isAcceptableInput: a key whose text a line edit types.
    static bool acceptableInput(const QKeyEvent* event)
    {
        const QString text = event->text();
        if (text.isEmpty())
            return false;
        const QChar c = text.at(0);
        if (c.category() == QChar::Other_Format)
            return true;
        if (event->modifiers() == Qt::ControlModifier
            || event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
            return false;
        if (c.isPrint() || c.category() == QChar::Other_PrivateUse)
            return true;
        return c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
    }

    // QWidgetLineControl::setSelection(start, length) with a length > 0.
    void selectRange(qsizetype start, qsizetype end)
    {
        if (start >= end) {
            model_.setCursorAndSelection(start, 0, 0);
            return;
        }
        model_.setCursorAndSelection(end, start, end);
    }

    void copy(QClipboard::Mode mode) const
    {
        if (const QString selected = model_.selectedText(); !selected.isEmpty())
            QGuiApplication::clipboard()->setText(selected, mode);
    }

    void cut()
    {
        if (!model_.hasSelectedText())
            return;
        copy(QClipboard::Clipboard);
        model_.del();
    }

    void paste(QClipboard::Mode mode)
    {
        if (!model_.paste(QGuiApplication::clipboard()->text(mode)))
            emit inputRejected();
    }

    // Whether the grid's filter lets `piece` in; the same filter judges what
    // comes in through the line edit itself.
    bool accepts(const QString& piece)
    {
        filter_->setBaseline(QString());
        QString probe = piece;
        int pos = 0;
        const bool ok = filter_->validate(probe, pos) != QValidator::Invalid;
        filter_->setBaseline(shown_);
        return ok;
    }

    // Places the window (moving it only when the cursor nears one of its
    // edges) and shows the model's text, cursor and selection in it.
    void showModel()
    {
        const qsizetype size = model_.size();
        const qsizetype cursor = model_.cursor();
        qsizetype from = 0;
        qsizetype to = size;
        if (size > 4 * EditorWindow::half) {
            from = std::clamp<qsizetype>(from_, 0, size - 2 * EditorWindow::half);
            to = from + 2 * EditorWindow::half;
            const bool nearStart = from > 0 && cursor < from + EditorWindow::margin;
            const bool nearEnd = to < size && cursor > to - EditorWindow::margin;
            if (nearStart || nearEnd || cursor < from || cursor > to) {
                from = std::clamp<qsizetype>(cursor - EditorWindow::half, 0, size - 2 * EditorWindow::half);
                to = from + 2 * EditorWindow::half;
            }
        }
        from_ = from;
        const QString& text = model_.text();
        const QString part = from == 0 && to == size ? text : text.mid(from, to - from);
        const QScopedValueRollback<bool> showing(showing_, true);
        if (part != shown_) {
            shown_ = part;
            filter_->setBaseline(part);
            setText(part);
        }
        const auto local = [&](qsizetype pos) {
            return static_cast<int>(std::clamp(pos - from, qsizetype{0}, to - from));
        };
        const int at = local(cursor);
        if (model_.hasSelectedText()) {
            const int start = local(model_.selectionStart());
            const int end = local(model_.selectionEnd());
            if (start == end || (at != start && at != end)) // a redo can leave the cursor apart
                setCursorPosition(at);
            else if (at == start)
                setSelection(end, start - end);
            else
                setSelection(start, end - start);
        } else {
            setCursorPosition(at);
        }
    }

    // The mouse or the line edit itself moved the cursor or the selection.
    // An end of the selection at an edge of the window stands for the
    // model's, which may lie beyond it.
    void readSelection()
    {
        if (showing_ || text() != shown_)
            return; // an edit of the line edit's own, read by readEdit()
        const qsizetype size = shown_.size();
        const qsizetype cursor = from_ + cursorPosition();
        if (!hasSelectedText()) {
            model_.setCursorAndSelection(cursor, 0, 0);
            return;
        }
        qsizetype start = from_ + selectionStart();
        qsizetype end = from_ + selectionEnd();
        if (model_.hasSelectedText()) {
            if (selectionStart() == 0 && model_.selectionStart() < start)
                start = model_.selectionStart();
            if (selectionEnd() == size && model_.selectionEnd() > end)
                end = model_.selectionEnd();
        }
        model_.setCursorAndSelection(cursor == from_ + selectionStart() ? start : end, start, end);
    }

    // The line edit changed its text without a key of ours (an input
    // method, a drop, a middle click): the same change goes into the model.
    void readEdit()
    {
        if (showing_)
            return;
        const QString now = text();
        const qsizetype shorter = std::min(now.size(), shown_.size());
        qsizetype prefix = 0;
        while (prefix < shorter && now[prefix] == shown_[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < shorter - prefix && now[now.size() - 1 - suffix] == shown_[shown_.size() - 1 - suffix])
            ++suffix;
        model_.replace(from_ + prefix, shown_.size() - prefix - suffix, now.mid(prefix, now.size() - prefix - suffix));
        shown_ = now;
        readSelection();
    }

    TStringAlignGrid* grid_;
    InsertionFilter* filter_;
    LineEditModel model_;
    QString shown_;        // what the line edit holds: the model's text from from_ on
    qsizetype from_ = 0;   // where the window starts in the text
    bool showing_ = false; // the line edit is being set from the model
};

class StringGridDelegate final : public QStyledItemDelegate {
public:
    explicit StringGridDelegate(TStringAlignGrid* grid)
        : QStyledItemDelegate(grid)
        , grid_(grid)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new StringGridEditor(grid_, parent);
        grid_->editorOpened(editor, index);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<StringGridEditor*>(editor)->load(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Through the grid, so that the edit becomes a step of its history.
        if (model == grid_->model())
            grid_->editorCommitted(index, static_cast<StringGridEditor*>(editor)->fullText());
        else
            model->setData(index, static_cast<StringGridEditor*>(editor)->fullText(), Qt::EditRole);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only what can show is laid out, so a long text paints as fast as a
        // short one: a cell never shows two characters in one pixel (bar
        // characters of no width at all).
        const qsizetype fits = option->rect.isValid() ? 2 * qsizetype{option->rect.width()} + 16
                                                      : widgets::StringGridModel::kDisplayLimit;
        if (option->text.size() > fits)
            option->text.truncate(fits);
    }

public:
protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* editor = qobject_cast<QWidget*>(object);
            if (editor && grid_->editorKeyPress(editor, static_cast<QKeyEvent*>(event)))
                return true;
        }
        // Escape reverts; losing the focus commits.
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TStringAlignGrid* grid_;
};

} // namespace widgets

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
