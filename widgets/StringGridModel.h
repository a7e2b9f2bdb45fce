#pragma once
// The texts of a TStringAlignGrid: a table of cols x rows strings whose row 0
// is the grid's fixed header row. The view shows rows 1.. as model rows 0..,
// and row 0 as the horizontal header.
#include <QAbstractTableModel>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace widgets {

class StringGridModel final : public QAbstractTableModel {
public:
    StringGridModel(int colCount, int rowCount, QObject* parent);

    int cols() const { return cols_; }
    int rows() const { return rowCount_; }

    // Cell (col, row), row 0 being the header; empty outside what is stored.
    QString text(int col, int row) const;
    // Writes a cell; a row beyond the row count is stored but not shown, so
    // it appears again when the row count grows.
    void setText(int col, int row, const QString& text);

    void setRowCount(int count);
    void setColCount(int count);

    // Writes `rows` from firstRow on and sets the row count: rowCount when it
    // is at least 1, otherwise enough rows to hold them all. One reset.
    void assignRows(int firstRow, const std::vector<QStringList>& rows, int rowCount);
    // Empties every stored cell from firstRow on.
    void clearRows(int firstRow);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int storedRows() const { return static_cast<int>(cells_.size() / static_cast<std::size_t>(cols_)); }
    std::size_t at(int col, int row) const;
    void store(int rows) { cells_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols_)); }

    int cols_;
    int rowCount_; // counts the header row
    // Row by row, header first; may hold rows written beyond rowCount_.
    std::vector<QString> cells_;
};

} // namespace widgets
