// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/ComboBox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyledItemDelegate>

namespace widgets {

namespace {

class FixedHeightRows final : public QStyledItemDelegate {
public:
    FixedHeightRows(int height, QObject* parent)
        : QStyledItemDelegate(parent)
        , height_(height)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

} // namespace

ComboBox::ComboBox(int itemHeight, QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    // The style's menu-like rows are taller than the design's.
    setItemDelegate(new FixedHeightRows(itemHeight, this));
}

int ComboBox::rowOfText() const
{
    const QString text = currentText();
    const int exact = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return exact >= 0 ? exact : findText(text, Qt::MatchFixedString);
}

void ComboBox::showPopup()
{
    // The list shows the row of what the box holds, not of the last pick.
    const int row = rowOfText();
    QComboBox::showPopup();
    QAbstractItemView* list = view();
    if (row >= 0) {
        list->setCurrentIndex(model()->index(row, modelColumn(), rootModelIndex()));
        list->scrollTo(list->currentIndex());
    } else {
        list->clearSelection();
        list->setCurrentIndex({});
    }
}

} // namespace widgets
