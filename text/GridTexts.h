// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts that a string grid shows without holding a string per cell: the grid
// asks for a cell only when it paints or edits it, so a lesson of millions
// of rows costs its bytes rather than a QString for every cell.
#include <QString>

namespace text {

class GridTexts {
public:
    virtual ~GridTexts() = default;
    virtual int rowCount() const = 0;
    virtual int colCount() const = 0;
    // Cell (col, row), 0 <= row < rowCount(), 0 <= col < colCount(); at most
    // `limit` characters of it when limit >= 0.
    virtual QString text(int col, int row, qsizetype limit = -1) const = 0;
    // Whether cell (col, row) holds exactly `text`. A backend that can
    // compare without making the whole cell a QString should: a huge cell
    // would otherwise be decoded once more only to be compared.
    virtual bool equals(int col, int row, QStringView text) const { return this->text(col, row) == text; }
};

} // namespace text
