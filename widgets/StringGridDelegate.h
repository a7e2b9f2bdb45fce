// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The item delegate of TStringAlignGrid: it opens a StringGridEditor on a
// cell, hands the edited text to the grid's history, lays out only what can
// show of a long text, and gives the editor's keys to the grid first.
#include <QStyledItemDelegate>

class TStringAlignGrid;

namespace widgets {

class StringGridDelegate final : public QStyledItemDelegate {
public:
    explicit StringGridDelegate(TStringAlignGrid* grid);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    TStringAlignGrid* grid_;
};

} // namespace widgets
