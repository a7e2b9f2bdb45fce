#include "widgets/LessonTexts.h"

#include "widgets/StringAlignGrid.h"

#include <QStringEncoder>

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

namespace encoding {

LessonTexts::LessonTexts(storage::ItemTable items)
    : items_(std::move(items))
    , decoder_("windows-1250")
{
    // The grid adds its header and room to type below the lesson.
    if (items_.size() > static_cast<std::size_t>(INT_MAX / 2))
        throw std::length_error("too many rows for the grid");
}

std::string_view LessonTexts::Bytes(int col, int row) const
{
    const auto i = static_cast<std::size_t>(row);
    return col == 0 ? items_.English(i) : items_.Czech(i);
}

QString LessonTexts::text(int col, int row, qsizetype limit) const
{
    std::string_view bytes = Bytes(col, row);
    // One byte is one character in Windows-1250.
    if (limit >= 0 && bytes.size() > static_cast<std::size_t>(limit))
        bytes = bytes.substr(0, static_cast<std::size_t>(limit));
    return decoder_.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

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

} // namespace encoding
