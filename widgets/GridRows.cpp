// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/GridRows.h"

#include "text/LessonTexts.h"
#include "widgets/StringAlignGrid.h"

#include <algorithm>
#include <tuple>

namespace widgets {
namespace {

// Conversion works on at most 65536 UTF-16 units at a time; converted_ is sized for one more unit,
// the line end added after a lone high surrogate.
constexpr qsizetype kPiece = qsizetype{1} << 16;

} // namespace

template <class PutPiece> void GridRows::Convert(const QString& text, const PutPiece& put) const
{
    // An empty text leaves the loop at once, so put is never called for it.
    for (QStringView rest(text); !rest.isEmpty();) {
        qsizetype size = std::min(rest.size(), kPiece);
        // For example, if unit 65535 of a piece is a high surrogate, the piece ends one unit
        // earlier and its low surrogate starts the next piece.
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
        // Every piece is written from the start of converted_, over the one before, so put must
        // use its bytes before the next piece is converted.
        const char* end = encoder_.appendToBuffer(converted_.data(), piece);
        // This drops the one byte of the added line end, leaving only the surrogate's substitute.
        if (!ended.isEmpty())
            --end;
        put(std::string_view(converted_.data(), static_cast<std::size_t>(end - converted_.data())));
    }
}

GridRows::GridRows(const TStringAlignGrid& grid, int firstRow)
    : grid_(grid)
    , firstRow_(std::max(firstRow, 0))
    , encoder_("windows-1250")
{
    converted_.resize(static_cast<std::size_t>(encoder_.requiredSpace(kPiece + 1)));
    const int count = grid.RowCount();
    // The loaded texts are one object: asked once what they are.
    const text::GridTexts* seen = nullptr;
    const text::LessonTexts* lesson = nullptr;
    // The dynamic_cast is redone only when the cell's texts object differs from the one seen last;
    // a cell with no loaded texts, or texts that are not LessonTexts, gives null.
    const auto lessonCell = [&](int col, int row, int* textsRow) -> const text::LessonTexts* {
        const text::GridTexts* texts = grid_.loadedCell(col, row, textsRow);
        if (texts != seen) {
            seen = texts;
            lesson = dynamic_cast<const text::LessonTexts*>(texts);
        }
        return texts ? lesson : nullptr;
    };
    for (int row = firstRow_; row < count; ++row) {
        const auto i = static_cast<std::size_t>(row - firstRow_);
        // The cell readers capture the constructor's locals by reference, so they serve only while
        // the constructor runs.
        const auto cell = [this, &lessonCell, row, i](int col) {
            return [this, &lessonCell, row, i, col](const auto& put) {
                const bool english = col == 0;
                int textsRow = 0;
                if (const text::LessonTexts* loaded = lessonCell(col, row, &textsRow)) {
                    const std::string_view bytes = loaded->Bytes(col, textsRow); // unchanged
                    // A huge loaded text is recorded with a view into the grid's own bytes, which
                    // must outlive these rows.
                    if (bytes.size() >= kHuge)
                        huge_.push_back({i, english, true, bytes});
                    else
                        put(bytes);
                    return;
                }
                const QString text = grid_.Cell(col, row);
                // The size here is counted in UTF-16 units, not in converted bytes.
                if (static_cast<std::size_t>(text.size()) >= kHuge)
                    huge_.push_back({i, english, false, {}});
                else
                    Convert(text, put);
            };
        };
        // English is read before Czech in each row, so huge_ is sorted by row with English first,
        // the order FindHuge searches.
        table_.AppendPieces(cell(0), cell(1));
    }
}

const GridRows::HugeText* GridRows::FindHuge(std::size_t i, bool english) const
{
    if (huge_.empty())
        return nullptr;
    // English before Czech within a row, as they were gathered.
    const auto key = [](std::size_t row, bool isEnglish) { return std::make_tuple(row, !isEnglish); };
    const auto found = std::lower_bound(huge_.begin(), huge_.end(), key(i, english),
        [&key](const HugeText& huge, const auto& wanted) { return key(huge.row, huge.english) < wanted; });
    return found != huge_.end() && found->row == i && found->english == english ? &*found : nullptr;
}

std::optional<std::string_view> GridRows::Held(std::size_t i, bool english) const
{
    if (const HugeText* huge = FindHuge(i, english))
        return huge->loaded ? std::optional(huge->bytes) : std::nullopt;
    return english ? table_.English(i) : table_.Czech(i);
}

void GridRows::Text(std::size_t i, bool english, const Put& put) const
{
    if (const std::optional<std::string_view> held = Held(i, english))
        put(*held);
    else
        Convert(grid_.Cell(english ? 0 : 1, firstRow_ + static_cast<int>(i)), put);
}

} // namespace widgets
