// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text, cursor, selection and undo history of a one-line editor, with
// QLineEdit's own rules, for a text of any length. QLineEdit lays its whole
// text out at every change, so a cell of a megabyte would cost a second a
// key; the grid's cell editor keeps the text here and shows only a window of
// it in a QLineEdit.
//
// Every operation does what the QLineEdit operation of the same name does to
// the same text, cursor and selection, undo history included (what Ctrl+Z
// takes back together, and where the cursor lands), so that a key gives the
// text a plain QLineEdit would. Where the two cannot agree (some redos leave
// QLineEdit's cursor past its text, or a selection starting before it, and
// it then reads outside its text), this class keeps within the text.
//
// The selection is kept as QLineEdit keeps it: a start, an end and the
// cursor, which is at one of its ends (or, after some redos, nowhere
// near it: QLineEdit's history restores it so).
//
// Cost: a move or a key's edit costs the length of what it moves over or
// changes, plus one shift of the text after it; nothing walks the whole text
// except the operations that select or remove all of it. The history keeps a
// removed or inserted piece as one string, not a record a character.
#include <QString>

#include <functional>
#include <vector>

namespace widgets {

class LineEditModel {
public:
    // Decides whether a piece of text may be inserted (typed or pasted).
    using InsertFilter = std::function<bool(const QString& piece)>;

    // Replaces the text, with the cursor at its end, nothing selected and no
    // history (QLineEdit::setText).
    void setText(const QString& text);
    const QString& text() const { return text_; }
    qsizetype size() const { return text_.size(); }

    qsizetype cursor() const { return cursor_; }
    bool hasSelectedText() const { return !text_.isEmpty() && selEnd_ > selStart_; }
    // The selection's ends as QLineEdit holds them; meaningful only while
    // hasSelectedText().
    qsizetype selectionStart() const { return selStart_; }
    qsizetype selectionEnd() const { return selEnd_; }
    QString selectedText() const;

    void setInsertFilter(InsertFilter filter) { filter_ = std::move(filter); }

    // --- moves (QWidgetLineControl's moveCursor and the moves built on it)
    void moveCursor(qsizetype pos, bool mark);
    void home(bool mark) { moveCursor(0, mark); }
    void end(bool mark) { moveCursor(text_.size(), mark); }
    // One character (grapheme) forward or back, in logical order.
    void cursorForward(bool mark, int steps);
    void cursorWordForward(bool mark) { moveCursor(nextWordPosition(cursor_), mark); }
    void cursorWordBackward(bool mark) { moveCursor(previousWordPosition(cursor_), mark); }
    void selectAll();
    void deselect();
    // Sets the selection and cursor as a mouse or the view left them, without
    // editing; a moved cursor ends the current undo step as a move does.
    void setCursorAndSelection(qsizetype cursor, qsizetype selStart, qsizetype selEnd);

    // --- edits
    void backspace();
    void del();
    // Replaces the selection with `piece`. Returns false, changing nothing
    // but where the next undo step starts, when the filter refuses it.
    bool insert(const QString& piece);
    // Ctrl+V: insert() as an undo step of its own.
    bool paste(const QString& clip);
    // Removes the selection as its own undo step (QLineEdit's "Delete" menu).
    void deleteSelected();
    // Replaces [from, from + removed) by `inserted` as an edit made outside
    // the keys (an input method, a drop), recorded as one undo step.
    void replace(qsizetype from, qsizetype removed, const QString& inserted);
    void undo();
    void redo();
    bool isUndoAvailable() const { return undoState_ > 0; }
    bool isRedoAvailable() const { return undoState_ < history_.size(); }
    void separate() { separator_ = true; }

    // QLineEdit's cursor stops: the next and previous grapheme boundary and
    // the ends of words as Ctrl+arrows find them.
    qsizetype nextCursorPosition(qsizetype pos) const;
    qsizetype previousCursorPosition(qsizetype pos) const;
    qsizetype nextWordPosition(qsizetype pos) const;
    qsizetype previousWordPosition(qsizetype pos) const;

    // Whether the text runs right to left (as QLineEdit decides its layout
    // direction): the arrows then move the other way.
    bool isRightToLeft() const { return text_.isRightToLeft(); }

private:
    // QWidgetLineControl's command types, in its order: the undo loops
    // compare them.
    enum Type { Separator, Insert, Remove, Delete, RemoveSelection, DeleteSelection, SetSelection };
    // A run of QWidgetLineControl's one-character commands of one type, which
    // its undo and redo always take together: `chars` sat (or sits) at `pos`
    // in text order. The cursor and selection each leaves behind are the
    // last single command's.
    struct Command {
        explicit Command(Type t)
            : type(t)
        {
        }
        Type type;
        qsizetype pos = 0;
        QString chars;
        qsizetype undoCursor = 0;
        qsizetype redoCursor = 0;
        qsizetype selStart = 0;
        qsizetype selEnd = 0;
    };

    void addCommand(Command command);
    void removeSelectedText();
    void internalInsert(const QString& piece);
    void internalDeselect() { selStart_ = selEnd_ = 0; }
    // The character as QLineEdit's layout sees it: control characters show
    // as spaces.
    QChar shown(qsizetype pos) const;
    bool atSpace(qsizetype pos) const;
    bool atWordSeparator(qsizetype pos) const;

    QString text_;
    qsizetype cursor_ = 0;
    qsizetype selStart_ = 0;
    qsizetype selEnd_ = 0;
    bool separator_ = false;
    std::vector<Command> history_;
    std::size_t undoState_ = 0;
    InsertFilter filter_;
};

} // namespace widgets

namespace widgets {

// The part of a long text that the grid's cell editor shows: `half`
// characters on either side of the cursor when the window is placed, moved
// when the cursor comes nearer than `margin` to one of its edges; a text of
// up to four halves shows whole. More than any screen shows of a cell. Tests
// make it small, so that a plain QLineEdit can follow the same keys.
struct EditorWindow {
    static inline qsizetype half = 4096;
    static inline qsizetype margin = 1536;
};

} // namespace widgets
