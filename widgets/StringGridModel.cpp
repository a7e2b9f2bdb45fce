#include "widgets/StringGridModel.h"

#include <algorithm>

namespace widgets {

StringGridModel::StringGridModel(int colCount, int rowCount, QObject* parent)
    : QAbstractTableModel(parent)
    , cols_(colCount)
    , rowCount_(rowCount)
{
}

QString StringGridModel::text(int col, int row, qsizetype limit) const
{
    if (col < 0 || col >= cols_ || row < 0)
        return QString();
    if (const auto found = written_.find(key(col, row)); found != written_.end())
        return limit >= 0 && found->second.size() > limit ? found->second.left(limit) : found->second;
    if (inLoaded(col, row))
        return loaded_->text(col, row - loadedFirst_, limit);
    return QString();
}

void StringGridModel::store(int col, int row, const QString& text)
{
    // An empty cell needs no entry unless it hides a loaded text.
    if (text.isEmpty() && !inLoaded(col, row))
        written_.erase(key(col, row));
    else
        written_.insert_or_assign(key(col, row), text);
}

void StringGridModel::setText(int col, int row, const QString& text)
{
    if (col < 0 || col >= cols_ || row < 0)
        return;
    store(col, row, text);
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else if (row < rowCount_)
        emit dataChanged(index(row - 1, col), index(row - 1, col));
}

void StringGridModel::dropFrom(int first)
{
    std::erase_if(written_, [&](const auto& entry) { return entry.first >= key(0, first); });
    if (loaded_ && loadedFirst_ + loadedRows_ > first)
        loadedRows_ = std::max(first - loadedFirst_, 0);
    if (loaded_ && loadedRows_ == 0)
        loaded_.reset();
}

const GridTexts* StringGridModel::loadedCell(int col, int row, int* textsRow) const
{
    if (col < 0 || col >= cols_ || row < 0 || !inLoaded(col, row) || written_.count(key(col, row)))
        return nullptr;
    *textsRow = row - loadedFirst_;
    return loaded_.get();
}

void StringGridModel::setRowCount(int count)
{
    if (count < rowCount_) {
        beginRemoveRows(QModelIndex(), count - 1, rowCount_ - 2);
        rowCount_ = count;
        dropFrom(count);
        endRemoveRows();
    } else if (count > rowCount_) {
        beginInsertRows(QModelIndex(), rowCount_ - 1, count - 2);
        rowCount_ = count;
        dropFrom(count);
        endInsertRows();
    } else {
        dropFrom(count);
    }
}

void StringGridModel::setColCount(int count)
{
    beginResetModel();
    std::unordered_map<std::uint64_t, QString> written;
    for (auto& [k, text] : written_) {
        const auto row = static_cast<int>(k / static_cast<std::uint64_t>(cols_));
        const auto col = static_cast<int>(k % static_cast<std::uint64_t>(cols_));
        if (col < count)
            written.emplace(static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(count) + col, std::move(text));
    }
    written_ = std::move(written);
    cols_ = count;
    // Loaded columns once dropped do not come back.
    loadedCols_ = std::min(loadedCols_, count);
    endResetModel();
}

void StringGridModel::keepLoadedOutside(int first, int last)
{
    if (!loaded_)
        return;
    for (int i = 0; i < loadedRows_; ++i) {
        const int row = loadedFirst_ + i;
        if (row >= first && row < last)
            continue;
        for (int col = 0; col < loadedCols_; ++col) {
            if (!written_.count(key(col, row)))
                if (QString text = loaded_->text(col, i); !text.isEmpty())
                    written_.emplace(key(col, row), std::move(text));
        }
    }
    loaded_.reset();
    loadedRows_ = 0;
}

void StringGridModel::assignRows(int firstRow, const std::vector<QStringList>& rows, int rowCount)
{
    beginResetModel();
    const long long needed = firstRow + static_cast<long long>(rows.size());
    const int count = rowCount >= 1 ? rowCount : static_cast<int>(std::max<long long>(rowCount_, needed));
    const int last = static_cast<int>(std::min<long long>(needed, count));
    for (int row = firstRow; row < last; ++row) {
        const QStringList& texts = rows[static_cast<std::size_t>(row - firstRow)];
        for (int col = 0; col < cols_; ++col)
            store(col, row, col < texts.size() ? texts[col] : QString());
    }
    rowCount_ = count;
    dropFrom(count);
    endResetModel();
}

void StringGridModel::assignTexts(int firstRow, std::shared_ptr<const GridTexts> texts, int rowCount)
{
    beginResetModel();
    const long long needed = firstRow + static_cast<long long>(texts->rowCount());
    const int count = rowCount >= 1 ? rowCount : static_cast<int>(std::max<long long>(rowCount_, needed));
    const int last = static_cast<int>(std::min<long long>(needed, count));
    keepLoadedOutside(firstRow, last);
    std::erase_if(written_, [&](const auto& entry) {
        const auto row = static_cast<long long>(entry.first / static_cast<std::uint64_t>(cols_));
        return row >= firstRow && row < last;
    });
    loaded_ = std::move(texts);
    loadedFirst_ = firstRow;
    loadedRows_ = last - firstRow;
    loadedCols_ = std::min(loaded_->colCount(), cols_);
    rowCount_ = count;
    dropFrom(count);
    endResetModel();
}

void StringGridModel::clearRows(int firstRow)
{
    firstRow = std::max(firstRow, 0);
    dropFrom(firstRow);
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
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return text(index.column(), index.row() + 1, kDisplayLimit);
    if (role == Qt::EditRole)
        return text(index.column(), index.row() + 1);
    return QVariant();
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
        return text(section, 0, kDisplayLimit);
    return QString::number(section + 1);
}

} // namespace widgets
