// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/LineEditModel.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace widgets {

namespace {

// Characters between which a grapheme boundary always lies (their grapheme
// break class is "Other"): Latin letters, digits, punctuation, and what
// shows as a space. Two of them in a row need no boundary finder.
bool IsPlain(QChar c)
{
    const char16_t u = c.unicode();
    // These are printable ASCII and the Latin range up to 0x24F; the soft hyphen is left out and
    // goes to the boundary finder.
    return (u >= 0x20 && u <= 0x7E) || (u >= 0xA0 && u <= 0x24F && u != 0xAD);
}

} // namespace

// Clearing the history keeps undo from reaching text that was there before; the cursor goes to the
// end, with no selection.
void LineEditModel::setText(const QString& text)
{
    internalDeselect();
    history_.clear();
    undoState_ = 0;
    text_ = text;
    cursor_ = text_.size();
}

QString LineEditModel::selectedText() const
{
    return hasSelectedText() ? text_.mid(selStart_, selEnd_ - selStart_) : QString();
}

// Control characters other than tab, and the line and paragraph separators, are read as a space,
// so cursor and word moves see the text as it is shown.
QChar LineEditModel::shown(qsizetype pos) const
{
    const QChar c = text_[pos];
    if ((c.unicode() < 0x20 && c.unicode() != 0x09) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
        return QChar(u' ');
    return c;
}

bool LineEditModel::atSpace(qsizetype pos) const
{
    const char16_t c = shown(pos).unicode();
    return c == u'\t' || c == u' ' || c == QChar::Nbsp || c == QChar::LineSeparator;
}

bool LineEditModel::atWordSeparator(qsizetype pos) const
{
    switch (shown(pos).unicode()) {
    case u'.':
    case u',':
    case u'?':
    case u'!':
    case u'@':
    case u'#':
    case u'$':
    case u':':
    case u';':
    case u'-':
    case u'<':
    case u'>':
    case u'[':
    case u']':
    case u'(':
    case u')':
    case u'{':
    case u'}':
    case u'=':
    case u'/':
    case u'+':
    case u'%':
    case u'&':
    case u'^':
    case u'*':
    case u'\'':
    case u'"':
    case u'`':
    case u'~':
    case u'|':
        return true;
    default:
        return false;
    }
}

qsizetype LineEditModel::nextCursorPosition(qsizetype pos) const
{
    const qsizetype len = text_.size();
    if (pos < 0 || pos >= len)
        return pos;
    // For example, in "ab" from 0 both characters are plain and the answer is 1; a plain last
    // character gives the text's end.
    if (IsPlain(shown(pos)) && (pos + 1 == len || IsPlain(shown(pos + 1))))
        return pos + 1;
    // A piece around pos, widened until the boundary found lies inside it.
    for (qsizetype reach = 64;; reach *= 4) {
        const qsizetype from = std::max<qsizetype>(0, pos - reach);
        const qsizetype to = std::min(len, pos + reach);
        QString piece(to - from, Qt::Uninitialized);
        for (qsizetype i = from; i < to; ++i)
            piece[i - from] = shown(i);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
        finder.setPosition(pos - from);
        const qsizetype next = finder.toNextBoundary();
        // toNextBoundary gives -1 when there is none.
        if (next >= 0 && (from + next < to || to == len))
            return from + next;
        if (from == 0 && to == len)
            return len;
    }
}

qsizetype LineEditModel::previousCursorPosition(qsizetype pos) const
{
    const qsizetype len = text_.size();
    if (pos <= 0 || pos > len)
        return pos;
    if (IsPlain(shown(pos - 1)) && (pos == 1 || IsPlain(shown(pos - 2))))
        return pos - 1;
    for (qsizetype reach = 64;; reach *= 4) {
        const qsizetype from = std::max<qsizetype>(0, pos - reach);
        const qsizetype to = std::min(len, pos + reach);
        QString piece(to - from, Qt::Uninitialized);
        for (qsizetype i = from; i < to; ++i)
            piece[i - from] = shown(i);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
        finder.setPosition(pos - from);
        const qsizetype previous = finder.toPreviousBoundary();
        // A boundary at the piece's start is real only when the piece starts at the text's start;
        // otherwise it may be the cut, and the piece is widened.
        if (previous > 0 || (previous == 0 && from == 0))
            return from + previous;
        if (from == 0 && to == len)
            return 0;
    }
}

qsizetype LineEditModel::nextWordPosition(qsizetype pos) const
{
    const qsizetype len = text_.size();
    if (pos < 0 || pos >= len)
        return pos;
    // A run of separators is skipped as one word, otherwise the word up to a space or separator,
    // then the spaces after it. In "ab, cd", from 0 this stops at 2 (the comma), and from 2 at 4.
    if (atWordSeparator(pos)) {
        ++pos;
        while (pos < len && atWordSeparator(pos))
            ++pos;
    } else {
        while (pos < len && !atSpace(pos) && !atWordSeparator(pos))
            ++pos;
    }
    while (pos < len && atSpace(pos))
        ++pos;
    return pos;
}

qsizetype LineEditModel::previousWordPosition(qsizetype pos) const
{
    if (pos <= 0 || pos > text_.size())
        return pos;
    // This mirrors nextWordPosition: spaces before pos are skipped first, then one run of
    // separators or one word. In "ab, cd", from 6 this gives 4, from 4 it gives 2, and from 2 it
    // gives 0.
    while (pos && atSpace(pos - 1))
        --pos;
    if (pos && atWordSeparator(pos - 1)) {
        --pos;
        while (pos && atWordSeparator(pos - 1))
            --pos;
    } else {
        while (pos && !atSpace(pos - 1) && !atWordSeparator(pos - 1))
            --pos;
    }
    return pos;
}

void LineEditModel::moveCursor(qsizetype pos, bool mark)
{
    // separate() is called only when the cursor really moves; a move to where it already is keeps
    // the current undo step open.
    if (pos != cursor_)
        separate();
    if (mark) {
        // The anchor is the selection end away from the cursor, or the cursor itself when nothing
        // is selected. With 2..5 selected and the cursor at 5, a marked move to 1 selects 1..2.
        qsizetype anchor = cursor_;
        if (selEnd_ > selStart_ && cursor_ == selStart_)
            anchor = selEnd_;
        else if (selEnd_ > selStart_ && cursor_ == selEnd_)
            anchor = selStart_;
        selStart_ = std::min(anchor, pos);
        selEnd_ = std::max(anchor, pos);
    } else {
        internalDeselect();
    }
    cursor_ = pos;
}

void LineEditModel::cursorForward(bool mark, int steps)
{
    qsizetype c = cursor_;
    // A positive count steps forward and a negative one back, one grapheme at a time.
    for (; steps > 0; --steps)
        c = nextCursorPosition(c);
    for (; steps < 0; ++steps)
        c = previousCursorPosition(c);
    moveCursor(c, mark);
}

void LineEditModel::selectAll()
{
    // Starting from 0 with nothing selected makes 0 the anchor, so the whole text is selected with
    // the cursor at its end.
    selStart_ = selEnd_ = cursor_ = 0;
    moveCursor(text_.size(), true);
}

void LineEditModel::deselect()
{
    internalDeselect();
}

void LineEditModel::setCursorAndSelection(qsizetype cursor, qsizetype selStart, qsizetype selEnd)
{
    // The values are taken as they stand, with no check against the text's length.
    if (cursor != cursor_)
        separate();
    cursor_ = cursor;
    selStart_ = selStart;
    selEnd_ = selEnd;
}

void LineEditModel::addCommand(Command command)
{
    // Commands past undoState_ (the undone ones) are dropped; since undoState_ never passes the
    // history's size, this only shrinks it.
    history_.resize(undoState_, Command{Separator});
    // A pending step mark is recorded once, holding the cursor and selection before the new
    // command, and never twice in a row or at the history's start; redo restores that state when
    // it passes the mark.
    if (separator_ && undoState_ > 0 && history_[undoState_ - 1].type != Separator) {
        Command mark{Separator};
        mark.pos = cursor_;
        mark.selStart = selStart_;
        mark.selEnd = selEnd_;
        history_.push_back(std::move(mark));
    }
    separator_ = false;
    history_.push_back(std::move(command));
    undoState_ = history_.size();
}

void LineEditModel::removeSelectedText()
{
    // Nothing happens without a selection, or with one that reaches past the text.
    if (!(selStart_ < selEnd_ && selEnd_ <= text_.size()))
        return;
    separate();
    Command selection{SetSelection};
    selection.pos = cursor_;
    selection.selStart = selStart_;
    selection.selEnd = selEnd_;
    addCommand(std::move(selection));
    // A selection left by redo may start before the text (QLineEdit would
    // read outside its text there): it stops at the text's start.
    const qsizetype start = std::max<qsizetype>(selStart_, 0);
    const qsizetype end = selEnd_;
    const qsizetype c = cursor_;
    // With "abcdef", 1..5 selected and the cursor at 3, upTo holds "bcd" and after holds "e"; undo
    // puts back "e" first, then "bcd". A cursor at the selection's end takes the single
    // RemoveSelection branch.
    if (start <= c && c < end) {
        // QLineEdit records the part up to and under the cursor apart from
        // the rest, to put the cursor back where it was on undo.
        Command upTo{DeleteSelection};
        upTo.pos = start;
        upTo.chars = text_.mid(start, c - start + 1);
        upTo.undoCursor = c;
        upTo.redoCursor = start;
        upTo.selStart = -1;
        upTo.selEnd = 1;
        addCommand(std::move(upTo));
        if (end - 1 > c) {
            Command after{DeleteSelection};
            after.pos = start;
            after.chars = text_.mid(c + 1, end - c - 1);
            after.undoCursor = start + (end - c - 1) - 1;
            after.redoCursor = start;
            after.selStart = -1;
            after.selEnd = -1;
            addCommand(std::move(after));
        }
    } else {
        Command removed{RemoveSelection};
        removed.pos = start;
        removed.chars = text_.mid(start, end - start);
        removed.undoCursor = end;
        removed.redoCursor = start;
        removed.selStart = -1;
        removed.selEnd = -1;
        addCommand(std::move(removed));
    }
    text_.remove(start, end - start);
    // The cursor moves back by the part removed before it: at 5 with 1..5 removed it goes to 1, at
    // 3 it also goes to 1.
    if (cursor_ > start)
        cursor_ -= std::min(cursor_, end) - start;
    internalDeselect();
}

void LineEditModel::internalInsert(const QString& piece)
{
    if (hasSelectedText()) {
        Command selection{SetSelection};
        selection.pos = cursor_;
        selection.selStart = selStart_;
        selection.selEnd = selEnd_;
        addCommand(std::move(selection));
    }
    if (piece.isEmpty())
        return;
    text_.insert(cursor_, piece);
    Command inserted{Insert};
    inserted.pos = cursor_;
    inserted.chars = piece;
    inserted.undoCursor = cursor_;
    inserted.redoCursor = cursor_ + piece.size();
    // QLineEdit counts the cursor on past the first character before it
    // records it, so a step mark made here holds that position.
    ++cursor_;
    addCommand(std::move(inserted));
    // Together with the step before, the cursor ends just past the inserted piece.
    cursor_ += piece.size() - 1;
}

void LineEditModel::backspace()
{
    if (hasSelectedText()) {
        removeSelectedText();
        return;
    }
    if (cursor_ == 0)
        return;
    // One UTF-16 unit is removed, or both units of a surrogate pair, not a whole grapheme: in "a"
    // followed by an emoji, with the cursor at 3, units 1 and 2 go.
    --cursor_;
    qsizetype from = cursor_;
    if (from > 0 && text_[from].isLowSurrogate() && text_[from - 1].isHighSurrogate())
        --from;
    Command removed{Remove};
    removed.pos = from;
    removed.chars = text_.mid(from, cursor_ + 1 - from);
    removed.undoCursor = cursor_ + 1;
    removed.redoCursor = from;
    removed.selStart = -1;
    removed.selEnd = -1;
    addCommand(std::move(removed));
    text_.remove(from, cursor_ + 1 - from);
    cursor_ = from;
}

void LineEditModel::del()
{
    if (hasSelectedText()) {
        removeSelectedText();
        return;
    }
    // Delete removes a whole grapheme; at the text's end n is zero and nothing happens.
    const qsizetype n = nextCursorPosition(cursor_) - cursor_;
    if (n <= 0)
        return;
    Command deleted{Delete};
    deleted.pos = cursor_;
    deleted.chars = text_.mid(cursor_, n);
    deleted.undoCursor = cursor_;
    deleted.redoCursor = cursor_;
    deleted.selStart = -1;
    deleted.selEnd = -1;
    addCommand(std::move(deleted));
    text_.remove(cursor_, n);
}

bool LineEditModel::insert(const QString& piece)
{
    // An empty piece is never shown to the filter.
    if (!piece.isEmpty() && filter_ && !filter_(piece)) {
        // QLineEdit takes a refused edit back through its history, which
        // leaves the next edit joined to the last undo step.
        separator_ = false;
        return false;
    }
    // An empty piece that passes only removes the selection and still counts as done.
    removeSelectedText();
    internalInsert(piece);
    return true;
}

bool LineEditModel::paste(const QString& clip)
{
    // An empty clip with nothing selected changes nothing and counts as done.
    if (clip.isEmpty() && !hasSelectedText())
        return true;
    // separate() on both sides keeps the paste out of the undo steps before and after it.
    separate();
    const bool done = insert(clip);
    separate();
    return done;
}

void LineEditModel::deleteSelected()
{
    if (!hasSelectedText())
        return;
    removeSelectedText();
    separate();
}

void LineEditModel::replace(qsizetype from, qsizetype removed, const QString& inserted)
{
    // Out-of-range values are pulled into the text: with five characters, replace(7, 3, "x")
    // becomes an append of "x".
    from = std::clamp<qsizetype>(from, 0, text_.size());
    removed = std::clamp<qsizetype>(removed, 0, text_.size() - from);
    separate();
    if (removed > 0) {
        selStart_ = from;
        selEnd_ = from + removed;
        // With the cursor at the selection's end, removeSelectedText records one RemoveSelection
        // command.
        cursor_ = selEnd_;
        removeSelectedText();
    } else {
        internalDeselect();
        cursor_ = from;
    }
    internalInsert(inserted);
    separate();
}

void LineEditModel::undo()
{
    if (!isUndoAvailable())
        return;
    internalDeselect();
    // Commands are undone from the newest back until the boundary check stops; a Separator is
    // passed with continue, skipping that check.
    while (undoState_ > 0) {
        const Command& cmd = history_[--undoState_];
        switch (cmd.type) {
        case Insert:
            text_.remove(cmd.pos, cmd.chars.size());
            cursor_ = cmd.undoCursor;
            break;
        case SetSelection:
            selStart_ = cmd.selStart;
            selEnd_ = cmd.selEnd;
            cursor_ = cmd.pos;
            break;
        case Remove:
        case RemoveSelection:
        case Delete:
        case DeleteSelection:
            text_.insert(cmd.pos, cmd.chars);
            cursor_ = cmd.undoCursor;
            break;
        case Separator:
            continue;
        }
        if (undoState_ > 0) {
            const Type next = history_[undoState_ - 1].type;
            // Commands of the same type undo together, so characters typed one after another with
            // no step mark between undo as one step; the type order relative to RemoveSelection
            // decides where runs of different types part.
            if (next != cmd.type && next < RemoveSelection && (cmd.type < RemoveSelection || next == Separator))
                break;
        }
    }
}

void LineEditModel::redo()
{
    if (!isRedoAvailable())
        return;
    internalDeselect();
    while (undoState_ < history_.size()) {
        // A Separator met on redo restores the cursor and selection it recorded.
        const Command& cmd = history_[undoState_++];
        switch (cmd.type) {
        case Insert:
            text_.insert(cmd.pos, cmd.chars);
            cursor_ = cmd.redoCursor;
            break;
        case SetSelection:
        case Separator:
            selStart_ = cmd.selStart;
            selEnd_ = cmd.selEnd;
            cursor_ = cmd.pos;
            break;
        case Remove:
        case Delete:
        case RemoveSelection:
        case DeleteSelection:
            text_.remove(cmd.pos, cmd.chars.size());
            // Removals are recorded with selStart and selEnd of -1, which redo puts back as they
            // stand.
            selStart_ = cmd.selStart;
            selEnd_ = cmd.selEnd;
            cursor_ = cmd.redoCursor;
            break;
        }
        if (undoState_ < history_.size()) {
            const Type next = history_[undoState_].type;
            if (next != cmd.type && cmd.type < RemoveSelection && next != Separator
                && (next < RemoveSelection || cmd.type == Separator))
                break;
        }
    }
    // A step mark recorded by a typed character holds the cursor past it, so
    // a redo that stops there can leave QLineEdit's cursor past the text.
    cursor_ = std::min(cursor_, text_.size());
}

} // namespace widgets
