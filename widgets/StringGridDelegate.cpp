// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/StringGridDelegate.h"

#include "widgets/StringAlignGrid.h"
#include "widgets/StringGridEditor.h"
#include "widgets/StringGridModel.h"

#include <QKeyEvent>

namespace widgets {

StringGridDelegate::StringGridDelegate(TStringAlignGrid* grid)
    : QStyledItemDelegate(grid)
    , grid_(grid)
{
}

QWidget* StringGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new StringGridEditor(grid_, parent);
    grid_->editorOpened(editor, index);
    return editor;
}

void StringGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<StringGridEditor*>(editor)->load(index.data(Qt::EditRole).toString());
}

void StringGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Through the grid, so that the edit becomes a step of its history.
    if (model == grid_->model())
        grid_->editorCommitted(index, static_cast<StringGridEditor*>(editor)->fullText());
    else
        model->setData(index, static_cast<StringGridEditor*>(editor)->fullText(), Qt::EditRole);
}

void StringGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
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

bool StringGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && grid_->editorKeyPress(editor, static_cast<QKeyEvent*>(event)))
            return true;
    }
    // Escape reverts; losing the focus commits.
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace widgets
