// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The cell editor of TStringAlignGrid, with the filter that keeps out what
// the grid's text filter refuses.
#include "widgets/LineEditModel.h"

#include <QClipboard>
#include <QLineEdit>
#include <QString>

class QContextMenuEvent;
class QKeyEvent;
class TStringAlignGrid;

namespace widgets {

class InsertionFilter;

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
    StringGridEditor(TStringAlignGrid* grid, QWidget* parent);
    // Shows the cell's text, all of it selected, with a history of its own.
    void load(const QString& text);

    // The cell's text as edited.
    QString fullText() const { return model_.text(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // How Left and Right treat a selection on this platform: QLineEdit
    // collapses it to its end, except with Windows keys, where the cursor
    // steps from where it is. Asked of a QLineEdit once.
    static bool arrowsCollapseSelection();

    // QWidgetLineControl::processKeyEvent on the model, in its order (one
    // key may match more than one standard key).
    void doKey(QKeyEvent* event);

    // QInputControl::isAcceptableInput: a key whose text a line edit types.
    static bool acceptableInput(const QKeyEvent* event);

    // QWidgetLineControl::setSelection(start, length) with a length > 0.
    void selectRange(qsizetype start, qsizetype end);
    void copy(QClipboard::Mode mode) const;
    void cut();
    void paste(QClipboard::Mode mode);

    // Whether the grid's filter lets `piece` in; the same filter judges what
    // comes in through the line edit itself.
    bool accepts(const QString& piece);

    // Places the window (moving it only when the cursor nears one of its
    // edges) and shows the model's text, cursor and selection in it.
    void showModel();

    // The mouse or the line edit itself moved the cursor or the selection.
    // An end of the selection at an edge of the window stands for the
    // model's, which may lie beyond it.
    void readSelection();

    // The line edit changed its text without a key of ours (an input
    // method, a drop, a middle click): the same change goes into the model.
    void readEdit();
    TStringAlignGrid* grid_;
    InsertionFilter* filter_;
    LineEditModel model_;
    QString shown_;        // what the line edit holds: the model's text from from_ on
    qsizetype from_ = 0;   // where the window starts in the text
    bool showing_ = false; // the line edit is being set from the model
};

} // namespace widgets
