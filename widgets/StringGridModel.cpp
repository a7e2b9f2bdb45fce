#include "widgets/StringGridModel.h"

#include <algorithm>

namespace widgets {

StringGridModel::StringGridModel(int colCount, int rowCount, QObject* parent)
    : QAbstractTableModel(parent)
    , cols_(colCount)
    , rowCount_(rowCount)
    , cells_(static_cast<std::size_t>(colCount) * static_cast<std::size_t>(rowCount))
{
}

QString StringGridModel::text(int col, int row) const
{
    if (col < 0 || col >= cols_ || row < 0 || row >= storedRows())
        return QString();
    return cells_[at(col, row)];
}

void StringGridModel::setText(int col, int row, const QString& text)
{
    if (col < 0 || col >= cols_ || row < 0)
        return;
    if (row >= storedRows())
        cells_.resize(static_cast<std::size_t>(row + 1) * static_cast<std::size_t>(cols_));
    cells_[at(col, row)] = text;
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else if (row < rowCount_)
        emit dataChanged(index(row - 1, col), index(row - 1, col));
}

void StringGridModel::setRowCount(int count)
{
    if (count < rowCount_) {
        beginRemoveRows(QModelIndex(), count - 1, rowCount_ - 2);
        rowCount_ = count;
        store(count);
        endRemoveRows();
    } else if (count > rowCount_) {
        beginInsertRows(QModelIndex(), rowCount_ - 1, count - 2);
        rowCount_ = count;
        store(count);
        endInsertRows();
    } else {
        store(count);
    }
}

void StringGridModel::setColCount(int count)
{
    beginResetModel();
    std::vector<QString> cells(static_cast<std::size_t>(count) * static_cast<std::size_t>(rowCount_));
    const int kept = std::min(count, cols_);
    for (int row = 0; row < rowCount_; ++row) {
        for (int col = 0; col < kept; ++col)
            cells[static_cast<std::size_t>(row) * count + col] = std::move(cells_[at(col, row)]);
    }
    cells_ = std::move(cells);
    cols_ = count;
    endResetModel();
}

void StringGridModel::assignRows(int firstRow, const std::vector<QStringList>& rows, int rowCount)
{
    beginResetModel();
    const long long needed = firstRow + static_cast<long long>(rows.size());
    const int count = rowCount >= 1 ? rowCount : static_cast<int>(std::max<long long>(rowCount_, needed));
    store(std::max(count, storedRows()));
    const int last = static_cast<int>(std::min<long long>(needed, count));
    for (int row = firstRow; row < last; ++row) {
        const QStringList& texts = rows[static_cast<std::size_t>(row - firstRow)];
        for (int col = 0; col < cols_; ++col)
            cells_[at(col, row)] = col < texts.size() ? texts[col] : QString();
    }
    rowCount_ = count;
    store(count);
    endResetModel();
}

void StringGridModel::clearRows(int firstRow)
{
    firstRow = std::max(firstRow, 0);
    for (int row = firstRow; row < storedRows(); ++row) {
        for (int col = 0; col < cols_; ++col)
            cells_[at(col, row)] = QString();
    }
    if (firstRow == 0)
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    const int first = std::max(firstRow, 1);
    if (first < rowCount_)
        emit dataChanged(index(first - 1, 0), index(rowCount_ - 2, cols_ - 1));
}

int StringGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rowCount_ - 1;
}

int StringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cols_;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return cells_[at(index.column(), index.row() + 1)];
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    setText(index.column(), index.row() + 1, value.toString());
    return true;
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < cols_ ? cells_[at(section, 0)] : QString();
    return QString::number(section + 1);
}

std::size_t StringGridModel::at(int col, int row) const
{
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col);
}
} // namespace widgets
