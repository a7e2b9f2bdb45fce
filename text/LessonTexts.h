// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A lesson in the editor's grid. Its Windows-1250 bytes stay as they were
// read, and only the cells that are shown or asked for are decoded; saving
// takes the unchanged cells' bytes back as they are and converts only the
// cells typed since.
#include "storage/ItemTable.h"
#include "text/GridTexts.h"

#include <QStringDecoder>

#include <string_view>

namespace text {

class LessonTexts final : public GridTexts {
public:
    // Column 0 holds the English texts, column 1 the Czech ones. Raises
    // std::length_error for more rows than a grid can count.
    explicit LessonTexts(storage::ItemTable items);

    int rowCount() const override { return static_cast<int>(items_.size()); }
    int colCount() const override { return 2; }
    QString text(int col, int row, qsizetype limit = -1) const override;
    bool equals(int col, int row, QStringView text) const override;
    std::string_view Bytes(int col, int row) const;

private:
    storage::ItemTable items_;
    mutable QStringDecoder decoder_;
};

} // namespace text
