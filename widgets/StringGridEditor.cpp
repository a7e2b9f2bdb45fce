// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/StringGridEditor.h"

#include "widgets/StringAlignGrid.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QScopedValueRollback>
#include <QValidator>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// The piece that an edit put into `before` to give `after`: what remains of
// `after` once the common start and end are taken off. For a typed character
// or a paste this is exactly the inserted text (or, when the same characters
// repeat around the place, a rotation of it with the same characters).
QString InsertedText(const QString& before, const QString& after)
{
    // The ends are compared only up to the shorter size, and the end never reaches into the start.
    // So before "abc" and after "aXbc" give prefix 1, suffix 2 and the piece "X", while "abc" to
    // "ac" gives an empty piece.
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

    // What validate() measures the next change against: the text the line edit shows, or empty
    // while accepts() checks a piece whole.
    void setBaseline(const QString& text) { baseline_ = text; }
    // Why the last piece was refused, once.
    QString takeRefusal() { return std::exchange(refusal_, QString()); }

    // With no filter, or with nothing inserted (a deletion, a cursor move), any text is
    // acceptable. Otherwise a non-empty reason from the filter makes the whole change invalid and
    // is kept for takeRefusal().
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
        // Only an accepted text moves the baseline, so after a refusal the next change is measured
        // from the text the line edit kept.
        baseline_ = input; // the line edit keeps what is not invalid
        return Acceptable;
    }

private:
    const TStringAlignGrid* grid_;
    mutable QString baseline_;
    mutable QString refusal_;
};

StringGridEditor::StringGridEditor(TStringAlignGrid* grid, QWidget* parent)
    : QLineEdit(parent)
    , grid_(grid)
    , filter_(new InsertionFilter(grid, this))
{
    setFrame(false);
    setMaxLength(std::numeric_limits<int>::max()); // not QLineEdit's 32767
    setValidator(filter_);
    // The reason is taken once, so a later refusal that gives no reason does not show an old one.
    connect(this, &QLineEdit::inputRejected, this, [this] { grid_->refuse(filter_->takeRefusal()); });
    model_.setInsertFilter([this](const QString& piece) { return accepts(piece); });
    // The line edit shows only a window of model_'s text; cursor and selection changes made in it
    // are carried back into model_ by readSelection().
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { readSelection(); });
    connect(this, &QLineEdit::selectionChanged, this, [this] { readSelection(); });
    connect(this, &QLineEdit::textEdited, this, [this] { readEdit(); });
}

void StringGridEditor::load(const QString& text)
{
    model_.setText(text);
    // As the view selects a new editor's text, before the first key.
    model_.selectAll();
    from_ = 0;
    showModel();
}

void StringGridEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        QLineEdit::keyPressEvent(event);
    else
        doKey(event);
    // A key that neither path used, such as Tab, Up or Down, goes on to the grid's navigation.
    if (event->isAccepted())
        showModel();
    else
        grid_->editorKeyUnused(event);
}

void StringGridEditor::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    // The menu's commands work on the whole text, like the keys.
    const bool selected = model_.hasSelectedText();
    // Each standard action found by its object name loses its stock connections and runs on model_
    // instead, so it works on the whole text and not just the shown window. A name that is not
    // found keeps its stock action.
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
    // Offered only for a non-empty text that is not already wholly selected: 5 characters with 3
    // selected enable it, and with all 5 selected disable it.
    rewire("select-all", model_.size() > 0 && !(selected && model_.selectedText().size() == model_.size()),
        [this] { model_.selectAll(); });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool StringGridEditor::arrowsCollapseSelection()
{
    // A throwaway line edit holding "ab" with "a" selected gets one Right key. A cursor left at 1
    // means the style collapses a selection to its end instead of moving past it. The answer is
    // computed once and shared by all editors.
    static const bool collapse = [] {
        QLineEdit probe(QStringLiteral("ab"));
        probe.setSelection(0, 1);
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(&probe, &right);
        return probe.cursorPosition() == 1;
    }();
    return collapse;
}

void StringGridEditor::doKey(QKeyEvent* event)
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
        // Ctrl+Shift+Insert reads the selection clipboard only where arrows do not collapse a
        // selection; every other Paste takes the ordinary clipboard.
        const bool selectionClipboard = event->key() == Qt::Key_Insert
            && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && !arrowsCollapseSelection();
        paste(selectionClipboard ? QClipboard::Selection : QClipboard::Clipboard);
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        selectRange(m.cursor(), m.size());
        copy(QClipboard::Clipboard);
        m.del();
    } else if (event->matches(QKeySequence::MoveToStartOfLine) || event->matches(QKeySequence::MoveToStartOfBlock)) {
        m.home(false);
    } else if (event->matches(QKeySequence::MoveToEndOfLine) || event->matches(QKeySequence::MoveToEndOfBlock)) {
        m.end(false);
    } else if (event->matches(QKeySequence::SelectStartOfLine) || event->matches(QKeySequence::SelectStartOfBlock)) {
        m.home(true);
    } else if (event->matches(QKeySequence::SelectEndOfLine) || event->matches(QKeySequence::SelectEndOfBlock)) {
        m.end(true);
    } else if (event->matches(QKeySequence::MoveToNextChar)) {
        // Where selections collapse, Right lands on the selection's end and Left (below) on its
        // start; elsewhere both step one character.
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

    // An unhandled key may still be text. It goes into model_, and a refusal is reported through
    // inputRejected; either way the key counts as used and the grid never sees it.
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

bool StringGridEditor::acceptableInput(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    // Format characters count as text even with Ctrl held. Otherwise exactly Ctrl or Ctrl+Shift
    // makes a shortcut. Printable and private-use characters are text, and a high surrogate counts
    // only with its low surrogate right after it.
    if (c.category() == QChar::Other_Format)
        return true;
    if (event->modifiers() == Qt::ControlModifier || event->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse)
        return true;
    return c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
}

void StringGridEditor::selectRange(qsizetype start, qsizetype end)
{
    // An empty or reversed range leaves just the cursor at start; otherwise start..end is selected
    // with the cursor at end.
    if (start >= end) {
        model_.setCursorAndSelection(start, 0, 0);
        return;
    }
    model_.setCursorAndSelection(end, start, end);
}

void StringGridEditor::copy(QClipboard::Mode mode) const
{
    if (const QString selected = model_.selectedText(); !selected.isEmpty())
        QGuiApplication::clipboard()->setText(selected, mode);
}

void StringGridEditor::cut()
{
    if (!model_.hasSelectedText())
        return;
    copy(QClipboard::Clipboard);
    model_.del();
}

void StringGridEditor::paste(QClipboard::Mode mode)
{
    if (!model_.paste(QGuiApplication::clipboard()->text(mode)))
        emit inputRejected();
}

bool StringGridEditor::accepts(const QString& piece)
{
    // With an empty baseline, InsertedText returns the whole piece, so the filter sees all of it.
    // validate() moves the baseline when it accepts, so the baseline goes back to the shown text,
    // ready for the line edit's next change.
    filter_->setBaseline(QString());
    QString probe = piece;
    int pos = 0;
    const bool ok = filter_->validate(probe, pos) != QValidator::Invalid;
    filter_->setBaseline(shown_);
    return ok;
}

void StringGridEditor::showModel()
{
    const qsizetype size = model_.size();
    const qsizetype cursor = model_.cursor();
    qsizetype from = 0;
    qsizetype to = size;
    // Texts up to 4 * half characters are shown whole; a longer one shows a window of 2 * half.
    // The window stays put unless the cursor comes within margin of an inner edge or leaves the
    // window; it then centres on the cursor. Example: a text of 10 * half characters, with from_ 0
    // and the cursor at 5 * half, moves the window to 4 * half .. 6 * half.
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
    // showing_ makes readSelection() and readEdit() ignore the signals that setText() and the
    // cursor calls below emit, so the window is not written back into model_.
    const QScopedValueRollback<bool> showing(showing_, true);
    if (part != shown_) {
        shown_ = part;
        filter_->setBaseline(part);
        setText(part);
    }
    // Model positions map into the window, clamped to its ends, so a selection reaching past the
    // window shows up to its edge.
    const auto local = [&](qsizetype pos) { return static_cast<int>(std::clamp(pos - from, qsizetype{0}, to - from)); };
    const int at = local(cursor);
    if (model_.hasSelectedText()) {
        const int start = local(model_.selectionStart());
        const int end = local(model_.selectionEnd());
        // A selection clamped to nothing, or a cursor at neither of its ends, shows only the
        // cursor. Otherwise a negative length leaves the line edit's cursor at the selection's
        // start, as in model_.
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

void StringGridEditor::readSelection()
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
    // A selection that reaches the window's edge may go on beyond it in model_. That wider end is
    // kept, so the line edit's signals do not shrink a long selection to the window.
    if (model_.hasSelectedText()) {
        if (selectionStart() == 0 && model_.selectionStart() < start)
            start = model_.selectionStart();
        if (selectionEnd() == size && model_.selectionEnd() > end)
            end = model_.selectionEnd();
    }
    model_.setCursorAndSelection(cursor == from_ + selectionStart() ? start : end, start, end);
}

void StringGridEditor::readEdit()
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
    // Only the changed middle is replaced. For example, shown_ "abc" turned into "aXc" gives
    // prefix 1 and suffix 1, so model_ replaces one character at from_ + 1 with "X" and the text
    // outside the window stays untouched.
    model_.replace(from_ + prefix, shown_.size() - prefix - suffix, now.mid(prefix, now.size() - prefix - suffix));
    shown_ = now;
    // The selection is read last, once shown_ equals text() again, since readSelection() skips
    // while the two differ.
    readSelection();
}

} // namespace widgets
