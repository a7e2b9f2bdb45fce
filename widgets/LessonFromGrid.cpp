// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/LessonFromGrid.h"

#include "text/Encoding.h"
#include "text/LessonTexts.h"
#include "widgets/StringAlignGrid.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace widgets {

using text::LessonTexts;
using text::ToAnsi;

storage::ItemTable LessonFromGrid(const TStringAlignGrid& grid, int firstRow)
{
    constexpr char kJoint = '\n';
    const int count = grid.RowCount();
    firstRow = std::max(firstRow, 0);
    const auto loaded = [&](int col, int row) -> const LessonTexts* {
        int textsRow = 0;
        return dynamic_cast<const LessonTexts*>(grid.loadedCell(col, row, &textsRow));
    };

    // The cells to convert, in one piece.
    QString joined;
    int converted = 0;
    for (int row = firstRow; row < count; ++row) {
        for (int col = 0; col < 2; ++col) {
            if (loaded(col, row))
                continue;
            joined += grid.Cell(col, row);
            joined += QLatin1Char(kJoint);
            ++converted;
        }
    }
    const std::string bytes = ToAnsi(joined);
    std::vector<std::string_view> pieces;
    pieces.reserve(static_cast<std::size_t>(converted));
    for (std::size_t from = 0, joint; (joint = bytes.find(kJoint, from)) != std::string::npos; from = joint + 1)
        pieces.emplace_back(bytes.data() + from, joint - from);
    std::vector<std::string> alone;
    if (pieces.size() != static_cast<std::size_t>(converted)) {
        // A text held a line feed: one at a time.
        pieces.clear();
        alone.reserve(static_cast<std::size_t>(converted));
        for (int row = firstRow; row < count; ++row)
            for (int col = 0; col < 2; ++col)
                if (!loaded(col, row))
                    pieces.emplace_back(alone.emplace_back(ToAnsi(grid.Cell(col, row))));
    }

    storage::ItemTable items;
    std::size_t next = 0;
    for (int row = firstRow; row < count; ++row) {
        std::string_view texts[2];
        for (int col = 0; col < 2; ++col) {
            int textsRow = 0;
            if (const auto* lesson = dynamic_cast<const LessonTexts*>(grid.loadedCell(col, row, &textsRow)))
                texts[col] = lesson->Bytes(col, textsRow);
            else
                texts[col] = pieces[next++];
        }
        items.Append(texts[0], texts[1]);
    }
    return items;
}

} // namespace widgets
