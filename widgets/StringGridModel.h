#pragma once
// The texts of a TStringAlignGrid: a table of cols x rows strings whose row 0
// is the grid's fixed header row. The view shows rows 1.. as model rows 0..,
// and row 0 as the horizontal header.
//
// A block of rows may come from a GridTexts (a loaded lesson), read only when
// a cell is shown; every cell written afterwards is kept on its own in front
// of it. So memory follows what was loaded plus what was typed, not the
// number of cells.
#include "widgets/GridTexts.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace widgets {

class StringGridModel final : public QAbstractTableModel {
public:
    // What the view is given of a cell's text: enough to fill any cell on
    // any screen, so painting a long text costs what shows of it.
    static constexpr qsizetype kDisplayLimit = 4096;

    StringGridModel(int colCount, int rowCount, QObject* parent);

    int cols() const { return cols_; }
    int rows() const { return rowCount_; }

    // Cell (col, row), row 0 being the header; empty outside what is stored.
    QString text(int col, int row, qsizetype limit = -1) const;
    // Writes a cell; a row beyond the row count is stored but not shown, so
    // it appears again when the row count grows.
    void setText(int col, int row, const QString& text);

    void setRowCount(int count);
    void setColCount(int count);

    // Writes `rows` from firstRow on and sets the row count: rowCount when it
    // is at least 1, otherwise enough rows to hold them all. One reset.
    void assignRows(int firstRow, const std::vector<QStringList>& rows, int rowCount);
    // The same with texts read on demand: they stand for rows firstRow ..
    // firstRow + texts->rowCount() - 1, in place of what those rows held.
    void assignTexts(int firstRow, std::shared_ptr<const GridTexts> texts, int rowCount);
    // Empties every stored cell from firstRow on.
    void clearRows(int firstRow);

    // The texts and their row that cell (col, row) still shows unchanged
    // since assignTexts; nullptr once the cell has been written (or when no
    // texts stand for it).
    const GridTexts* loadedCell(int col, int row, int* textsRow) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::uint64_t key(int col, int row) const
    {
        return static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(cols_) + static_cast<std::uint64_t>(col);
    }
    bool inLoaded(int col, int row) const
    {
        return loaded_ && row >= loadedFirst_ && row - loadedFirst_ < loadedRows_ && col < loadedCols_;
    }
    // Stores a cell without telling the view.
    void store(int col, int row, const QString& text);
    // Drops every text from row `first` on.
    void dropFrom(int first);
    // Copies the loaded texts outside rows [first, last) into written cells,
    // before other texts take their place.
    void keepLoadedOutside(int first, int last);

    int cols_;
    int rowCount_; // counts the header row
    // Cells written one by one (header included); may hold rows beyond
    // rowCount_. In front of the loaded texts.
    std::unordered_map<std::uint64_t, QString> written_;
    std::shared_ptr<const GridTexts> loaded_;
    int loadedFirst_ = 0;
    int loadedRows_ = 0;
    int loadedCols_ = 0;
};

} // namespace widgets
