// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/StringGridModel.h"

#include <algorithm>

namespace widgets {

StringGridModel::StringGridModel(int colCount, int rowCount, QObject* parent)
    : QAbstractTableModel(parent)
    , cols_(colCount)
    , rowCount_(rowCount)
{
}

// Looks in written_ first, since a written cell stands in front of the loaded texts, then in the
// run that holds the row, and otherwise gives an empty text. A negative limit gives the whole
// text; otherwise at most limit characters, so limit 4096 on a 10000-character cell gives its
// first 4096.
QString StringGridModel::text(int col, int row, qsizetype limit) const
{
    if (col < 0 || col >= cols_ || row < 0)
        return QString();
    if (const auto found = written_.find(key(col, row)); found != written_.end())
        return limit >= 0 && found->second.size() > limit ? found->second.left(limit) : found->second;
    // Columns from loadedCols_ on were never loaded or were dropped by setColCount, so they read
    // empty even where a run covers the row.
    if (col < loadedCols_)
        if (const int textsRow = loadedRow(row); textsRow >= 0)
            return loaded_->text(col, textsRow, limit);
    return QString();
}

// Same lookup order as text(), but a loaded cell is compared through loaded_->equals, so its text
// is never copied out; a cell outside the columns or above row 0 holds only the empty text.
bool StringGridModel::holds(int col, int row, QStringView text) const
{
    if (col < 0 || col >= cols_ || row < 0)
        return text.isEmpty();
    if (const auto found = written_.find(key(col, row)); found != written_.end())
        return found->second == text;
    if (col < loadedCols_)
        if (const int textsRow = loadedRow(row); textsRow >= 0)
            return loaded_->equals(col, textsRow, text);
    return text.isEmpty();
}

// Maps a grid row to its row in the loaded texts through runs_. With one run {first 5, count 3,
// textsFirst 0}, row 6 gives 1 and row 8 gives -1.
int StringGridModel::loadedRow(int row) const
{
    // Nearly always one run (a save asks for every cell), and a handful
    // after rows were inserted.
    if (runs_.size() == 1) {
        const LoadedRun& run = runs_.front();
        return row >= run.first && row - run.first < run.count ? run.textsFirst + (row - run.first) : -1;
    }
    // upper_bound finds the first run starting after row; runs_ is sorted and its runs do not
    // overlap, so only the run before that one can hold row.
    auto after = std::upper_bound(runs_.begin(), runs_.end(), row,
        [](int r, const LoadedRun& run) { return r < run.first; });
    if (after == runs_.begin())
        return -1;
    const LoadedRun& run = *(after - 1);
    // row - run.first is not negative here, because this run starts at or before row.
    return row - run.first < run.count ? run.textsFirst + (row - run.first) : -1;
}

// Erasing keeps the map to cells that differ from empty; an empty text over a loaded cell must
// still be stored, or the loaded text would show through again.
void StringGridModel::store(int col, int row, const QString& text)
{
    // An empty cell needs no entry unless it hides a loaded text.
    if (text.isEmpty() && !inLoaded(col, row))
        written_.erase(key(col, row));
    else
        written_.insert_or_assign(key(col, row), text);
}

// Row 0 is the header and gets the header signal; grid row r is model row r - 1, and rows from
// rowCount_ on are stored without a signal because the view has no index for them.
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

// For a fixed cols_ keys grow with the row, so key >= key(0, first) picks exactly the cells from
// row first on. Runs starting at first or later go, and the last run is cut short if it reaches
// past first.
void StringGridModel::dropFrom(int first)
{
    std::erase_if(written_, [&](const auto& entry) { return entry.first >= key(0, first); });
    std::erase_if(runs_, [&](const LoadedRun& run) { return run.first >= first; });
    if (!runs_.empty() && runs_.back().first + runs_.back().count > first)
        runs_.back().count = first - runs_.back().first;
    dropLoadedIfUnused();
}

// Releasing the texts once no run refers to them lets a later putRows bring its runs back as runs
// instead of copying their cells.
void StringGridModel::dropLoadedIfUnused()
{
    if (runs_.empty())
        loaded_.reset();
}

// Gives the texts only for a cell with no written entry, so what is read through them is what the
// cell shows.
const text::GridTexts* StringGridModel::loadedCell(int col, int row, int* textsRow) const
{
    if (col < 0 || col >= loadedCols_ || row < 0)
        return nullptr;
    const int at = loadedRow(row);
    if (at < 0 || written_.count(key(col, row)))
        return nullptr;
    *textsRow = at;
    return loaded_.get();
}

// Tells "written empty" (an empty string) apart from "not written" (nullopt); over a loaded cell
// the two show different texts.
std::optional<QString> StringGridModel::written(int col, int row) const
{
    if (const auto found = written_.find(key(col, row)); found != written_.end())
        return found->second;
    return std::nullopt;
}

// Unlike store, keeps an empty text as a written entry, so undo puts back exactly the state
// written() gave; the caller then calls cellsChanged.
void StringGridModel::restoreWritten(int col, int row, const std::optional<QString>& text)
{
    if (col < 0 || col >= cols_ || row < 0)
        return;
    if (text)
        written_.insert_or_assign(key(col, row), *text);
    else
        written_.erase(key(col, row));
}

// Row 0 goes to the header signal; the body range is clamped to rows 1 .. rowCount_-1 and moved
// one down to model rows, so rows 0..3 with rowCount_ 3 give the header plus model rows 0..1.
void StringGridModel::cellsChanged(int col1, int row1, int col2, int row2)
{
    if (row1 == 0)
        emit headerDataChanged(Qt::Horizontal, col1, col2);
    row1 = std::max(row1, 1);
    row2 = std::min(row2, rowCount_ - 1);
    if (row1 <= row2 && col1 <= col2)
        emit dataChanged(index(row1 - 1, col1), index(row2 - 1, col2));
}

// Only a run that starts before row and still covers it is cut: {first 2, count 5, textsFirst 10}
// split at 4 becomes {2, 2, 10} and {4, 3, 12}. A row at a run start or outside every run changes
// nothing.
void StringGridModel::splitRunAt(int row)
{
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        LoadedRun& run = runs_[i];
        if (run.first < row && row < run.first + run.count) {
            const LoadedRun rest{row, run.first + run.count - row, run.textsFirst + (row - run.first)};
            run.count = row - run.first;
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
            return;
        }
    }
}

// Merges neighbours only when they touch both in grid rows and in rows of the texts, and drops
// runs with no rows, so {2, 2, 10} and {4, 3, 12} become {2, 5, 10} again.
void StringGridModel::joinRuns()
{
    std::vector<LoadedRun> joined;
    for (const LoadedRun& run : runs_) {
        if (run.count <= 0)
            continue;
        if (!joined.empty()) {
            LoadedRun& last = joined.back();
            if (last.first + last.count == run.first && last.textsFirst + last.count == run.textsFirst) {
                last.count += run.count;
                continue;
            }
        }
        joined.push_back(run);
    }
    runs_ = std::move(joined);
}

// The map is rebuilt only when some key lies at or after row from. Since a key is row * cols_ +
// col, moving by rows adds by * cols_ to it. Runs starting at from or later move too, so a run
// that straddles from must be split first.
void StringGridModel::shiftRows(int from, int by)
{
    const std::uint64_t start = key(0, from);
    if (std::any_of(written_.begin(), written_.end(), [&](const auto& entry) { return entry.first >= start; })) {
        std::unordered_map<std::uint64_t, QString> shifted;
        shifted.reserve(written_.size());
        const auto delta = static_cast<std::int64_t>(by) * cols_;
        for (auto& [k, text] : written_)
            shifted.emplace(k >= start ? static_cast<std::uint64_t>(static_cast<std::int64_t>(k) + delta) : k,
                std::move(text));
        written_ = std::move(shifted);
    }
    for (LoadedRun& run : runs_)
        if (run.first >= from)
            run.first += by;
}

// Row is clamped to 1 .. rowCount_, so the header never moves and row rowCount_ appends. Splitting
// before shifting moves the part of a run from row on down, so the new rows lie outside every run
// and read empty.
void StringGridModel::insertRows(int row, int count)
{
    row = std::clamp(row, 1, rowCount_);
    if (count <= 0)
        return;
    beginInsertRows(QModelIndex(), row - 1, row - 1 + count - 1);
    splitRunAt(row);
    shiftRows(row, count);
    rowCount_ += count;
    endInsertRows();
}

// count is cut to the rows that exist: row 3, count 10 with rowCount_ 5 takes rows 3 and 4 only.
StringGridModel::TakenRows StringGridModel::removeRows(int row, int count)
{
    TakenRows taken;
    row = std::max(row, 1);
    count = std::min(count, rowCount_ - row);
    if (count <= 0)
        return taken;
    taken.count = count;
    taken.cols = cols_;
    // The texts are kept with the taken rows, so putRows can tell whether its runs still refer to
    // the texts loaded then.
    taken.texts = loaded_;
    beginRemoveRows(QModelIndex(), row - 1, row - 1 + count - 1);
    // Keys in [key(0, row), key(0, row + count)) are exactly the cells of the taken rows; each is
    // kept as an offset from the first, so putRows recovers column and row by dividing by the
    // saved cols.
    const std::uint64_t first = key(0, row);
    const std::uint64_t end = key(0, row + count);
    for (auto it = written_.begin(); it != written_.end();) {
        if (it->first >= first && it->first < end) {
            taken.written.emplace_back(it->first - first, std::move(it->second));
            it = written_.erase(it);
        } else {
            ++it;
        }
    }
    // Splitting at both ends leaves every run wholly inside or wholly outside the taken rows, so
    // whole runs are taken below.
    splitRunAt(row);
    splitRunAt(row + count);
    std::erase_if(runs_, [&](const LoadedRun& run) {
        if (run.first < row || run.first >= row + count)
            return false;
        taken.runs.push_back({run.first - row, run.count, run.textsFirst});
        return true;
    });
    shiftRows(row + count, -count);
    rowCount_ -= count;
    joinRuns();
    dropLoadedIfUnused();
    endRemoveRows();
    return taken;
}

// Opens rows as insertRows does, then puts the written cells back, taking column and row from the
// saved cols rather than cols_, which setColCount may have changed; columns now beyond cols_ are
// left out.
void StringGridModel::putRows(int row, const TakenRows& rows)
{
    row = std::clamp(row, 1, rowCount_);
    if (rows.count <= 0)
        return;
    beginInsertRows(QModelIndex(), row - 1, row - 1 + rows.count - 1);
    splitRunAt(row);
    shiftRows(row, rows.count);
    rowCount_ += rows.count;
    for (const auto& [k, text] : rows.written) {
        const auto col = static_cast<int>(k % static_cast<std::uint64_t>(rows.cols));
        const auto at = row + static_cast<int>(k / static_cast<std::uint64_t>(rows.cols));
        if (col < cols_)
            written_.insert_or_assign(key(col, at), text);
    }
    if (!rows.runs.empty()) {
        // Runs come back as runs only when no texts are loaded or the same texts are; with none
        // loaded, loadedCols_ is set for them anew.
        if (!loaded_ || loaded_ == rows.texts) {
            if (!loaded_)
                loadedCols_ = std::min(rows.texts->colCount(), cols_);
            loaded_ = rows.texts;
            for (const LoadedRun& run : rows.runs)
                runs_.push_back({run.first + row, run.count, run.textsFirst});
            // The appended runs can start anywhere, so runs_ is sorted again before joining.
            std::sort(runs_.begin(), runs_.end(),
                [](const LoadedRun& a, const LoadedRun& b) { return a.first < b.first; });
            joinRuns();
        } else {
            // Other texts were loaded since: the rows come back as written.
            for (const LoadedRun& run : rows.runs)
                for (int i = 0; i < run.count; ++i)
                    for (int col = 0; col < std::min(rows.texts->colCount(), cols_); ++col)
                        if (!written_.count(key(col, row + run.first + i)))
                            written_.emplace(key(col, row + run.first + i), rows.texts->text(col, run.textsFirst + i));
        }
    }
    endInsertRows();
}

// dropFrom runs in every branch, so texts that setText stored beyond the row count go even when
// the count grows or stays.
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

// Keys depend on cols_, so each written key is split by the old cols_ into row and column and
// rebuilt with the new count; columns at or past count are dropped. A reset, since every index may
// change.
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

// Each loaded cell outside [first, last) with no written entry and a non-empty text is copied into
// written_, so those rows keep showing it after every run and the texts are dropped.
void StringGridModel::keepLoadedOutside(int first, int last)
{
    for (const LoadedRun& run : runs_) {
        for (int i = 0; i < run.count; ++i) {
            const int row = run.first + i;
            if (row >= first && row < last)
                continue;
            for (int col = 0; col < loadedCols_; ++col) {
                if (!written_.count(key(col, row)))
                    if (QString text = loaded_->text(col, run.textsFirst + i); !text.isEmpty())
                        written_.emplace(key(col, row), std::move(text));
            }
        }
    }
    runs_.clear();
    loaded_.reset();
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

// Written cells inside the new block are erased so the new texts show there; the block becomes one
// run from texts row 0, covering last - firstRow rows, fewer than the texts hold when rowCount
// cuts it.
void StringGridModel::assignTexts(int firstRow, std::shared_ptr<const text::GridTexts> texts, int rowCount)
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
    if (last > firstRow)
        runs_.push_back({firstRow, last - firstRow, 0});
    loadedCols_ = std::min(loaded_->colCount(), cols_);
    rowCount_ = count;
    dropFrom(count);
    endResetModel();
}

// With firstRow 0 the header goes too and gets its own signal; the body signal covers model rows
// from firstRow - 1 to the last.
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

// The header row is no model row, so the view sees rowCount_ - 1 rows; a table model has no
// children.
int StringGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rowCount_ - 1;
}

int StringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cols_;
}

// Display is capped at kDisplayLimit, while editing gets the whole text; model row r is grid row r
// + 1.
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

// The vertical header shows section + 1, which is the grid row of that model row.
QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return text(section, 0, kDisplayLimit);
    return QString::number(section + 1);
}

} // namespace widgets
