// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/LessonFromGrid.h"

#include "text/LessonTexts.h"
#include "widgets/StringAlignGrid.h"

#include <QStringEncoder>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace widgets {

using text::LessonTexts;

storage::ItemTable LessonFromGrid(const TStringAlignGrid& grid, int firstRow)
{
    const int count = grid.RowCount();
    firstRow = std::max(firstRow, 0);
    // Setting up a conversion costs far more than converting one short text:
    // one encoder serves every cell. Each text goes into the table a piece at
    // a time, so a huge cell is never held as bytes beside the table.
    constexpr qsizetype kPiece = qsizetype{1} << 16;
    QStringEncoder encoder("windows-1250");
    std::vector<char> converted(static_cast<std::size_t>(encoder.requiredSpace(kPiece + 1)));
    const auto convert = [&](const QString& text, const auto& put) {
        for (QStringView rest(text); !rest.isEmpty();) {
            qsizetype size = std::min(rest.size(), kPiece);
            if (size < rest.size() && rest[size - 1].isHighSurrogate())
                --size; // a pair stays in one piece
            QStringView piece = rest.first(size);
            rest = rest.sliced(size);
            // A high surrogate left at a text's end would wait for the next
            // text; a line end makes the encoder give its substitute here.
            QString ended;
            if (rest.isEmpty() && piece.back().isHighSurrogate()) {
                ended = piece.toString() + QLatin1Char('\n');
                piece = ended;
            }
            const char* end = encoder.appendToBuffer(converted.data(), piece);
            if (!ended.isEmpty())
                --end;
            put(std::string_view(converted.data(), static_cast<std::size_t>(end - converted.data())));
        }
    };

    storage::ItemTable items;
    for (int row = firstRow; row < count; ++row) {
        const auto cell = [&](int col) {
            return [&grid, &convert, col, row](const auto& put) {
                int textsRow = 0;
                if (const auto* lesson = dynamic_cast<const LessonTexts*>(grid.loadedCell(col, row, &textsRow)))
                    put(lesson->Bytes(col, textsRow)); // unchanged
                else
                    convert(grid.Cell(col, row), put);
            };
        };
        items.AppendPieces(cell(0), cell(1));
    }
    return items;
}

} // namespace widgets
