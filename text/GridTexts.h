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
};

} // namespace text
