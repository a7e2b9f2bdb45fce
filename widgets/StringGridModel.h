// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of a TStringAlignGrid: a table of cols x rows strings whose row 0
// is the grid's fixed header row. The view shows rows 1.. as model rows 0..,
// and row 0 as the horizontal header.
//
// A block of rows may come from a GridTexts (a loaded lesson), read only when
// a cell is shown; every cell written afterwards is kept on its own in front
// of it. So memory follows what was loaded plus what was typed, not the
// number of cells. Rows inserted or removed among the loaded ones split the
// loaded block into runs, one per stretch of rows still in file order, so a
// huge lesson never gets a string or an index per row.
#include "text/GridTexts.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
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
    // Whether cell (col, row) shows exactly `text`, without a copy of a
    // loaded cell's whole text.
    bool holds(int col, int row, QStringView text) const;

    void setRowCount(int count);
    void setColCount(int count);

    // Writes `rows` from firstRow on and sets the row count: rowCount when it
    // is at least 1, otherwise enough rows to hold them all. One reset.
    void assignRows(int firstRow, const std::vector<QStringList>& rows, int rowCount);
    // The same with texts read on demand: they stand for rows firstRow ..
    // firstRow + texts->rowCount() - 1, in place of what those rows held.
    void assignTexts(int firstRow, std::shared_ptr<const text::GridTexts> texts, int rowCount);
    // Empties every stored cell from firstRow on.
    void clearRows(int firstRow);

    // The texts and their row that cell (col, row) still shows unchanged
    // since assignTexts; nullptr once the cell has been written (or when no
    // texts stand for it).
    const text::GridTexts* loadedCell(int col, int row, int* textsRow) const;

    // --- what undo needs: a cell's own state, and rows taken out whole

    // The text written over cell (col, row), or nothing when the cell shows
    // what was loaded there (or nothing at all).
    std::optional<QString> written(int col, int row) const;
    // Puts a state that written() gave back, without telling the view.
    void restoreWritten(int col, int row, const std::optional<QString>& text);
    // Tells the view that the cells from (col1, row1) to (col2, row2) changed.
    void cellsChanged(int col1, int row1, int col2, int row2);

    // Rows as removeRows took them out: their written cells and the loaded
    // texts they showed, ready to go back in unchanged.
    struct LoadedRun {
        int first;      // the grid row of the run's first row
        int count;      // rows in the run
        int textsFirst; // the row of the loaded texts it shows
    };
    struct TakenRows {
        int count = 0;
        int cols = 0;
        std::vector<std::pair<std::uint64_t, QString>> written; // keys counted from the first taken row
        std::vector<LoadedRun> runs;                            // first counted from the first taken row
        std::shared_ptr<const text::GridTexts> texts;
    };
    // Inserts `count` empty rows in front of row (1 .. rows()); the rows from
    // there on, and texts stored beyond the row count, move down.
    void insertRows(int row, int count);
    // Takes rows row .. row+count-1 out (within 1 .. rows()-1); the rows
    // below, and texts stored beyond the row count, move up.
    TakenRows removeRows(int row, int count);
    // Puts rows that removeRows took back in front of row.
    void putRows(int row, const TakenRows& rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Writes a cell without telling the view (see cellsChanged).
    void store(int col, int row, const QString& text);

private:
    std::uint64_t key(int col, int row) const
    {
        return static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(cols_) + static_cast<std::uint64_t>(col);
    }
    // The row of the loaded texts that grid row `row` shows, or -1.
    int loadedRow(int row) const;
    bool inLoaded(int col, int row) const { return col < loadedCols_ && loadedRow(row) >= 0; }
    // Drops every text from row `first` on.
    void dropFrom(int first);
    // Copies the loaded texts outside rows [first, last) into written cells,
    // before other texts take their place.
    void keepLoadedOutside(int first, int last);
    // Splits the run that holds both row-1 and row, so that row starts one.
    void splitRunAt(int row);
    // Joins runs that follow one another in the grid and in the texts.
    void joinRuns();
    // Moves every stored text from row `from` on by `by` rows.
    void shiftRows(int from, int by);
    void dropLoadedIfUnused();

    int cols_;
    int rowCount_; // counts the header row
    // Cells written one by one (header included); may hold rows beyond
    // rowCount_. In front of the loaded texts.
    std::unordered_map<std::uint64_t, QString> written_;
    std::shared_ptr<const text::GridTexts> loaded_;
    std::vector<LoadedRun> runs_; // sorted, apart; empty when nothing is loaded
    int loadedCols_ = 0;
};

} // namespace widgets
