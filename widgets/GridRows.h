// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A lesson typed into the editor's grid, back to the bytes it is stored in.
#include "storage/ItemTable.h"
#include "storage/LessonRows.h"

#include <QStringEncoder>

#include <cstddef>
#include <string_view>
#include <vector>

class TStringAlignGrid;

namespace widgets {

// Rows firstRow .. RowCount-1 of a two-column grid as Windows-1250 texts
// (English, Czech). A cell still showing a LessonTexts text gives its bytes
// unchanged, the others are converted. Texts are gathered into one table when
// the rows are made, except huge ones (kHuge characters or more): a loaded
// one is handed over where it lies, a typed one converted a piece at a time
// whenever it is read, so a save never holds a huge cell as bytes beside its
// text. The grid must not change while the rows are read.
class GridRows final : public storage::LessonRows {
public:
    static constexpr std::size_t kHuge = std::size_t{1} << 20;

    GridRows(const TStringAlignGrid& grid, int firstRow);

    std::size_t size() const override { return table_.size(); }
    const storage::ItemTable* Whole() const override { return huge_.empty() ? &table_ : nullptr; }
    std::optional<std::string_view> Held(std::size_t i, bool english) const override;
    void Text(std::size_t i, bool english, const Put& put) const override;

private:
    struct HugeText {
        std::size_t row;
        bool english;
        bool loaded;            // bytes holds it; otherwise the grid's cell
        std::string_view bytes; // a loaded text, where the grid keeps it
    };
    const HugeText* FindHuge(std::size_t i, bool english) const;
    template <class PutPiece> void Convert(const QString& text, const PutPiece& put) const;

    const TStringAlignGrid& grid_;
    int firstRow_;
    storage::ItemTable table_;   // empty texts in place of the huge ones
    std::vector<HugeText> huge_; // in row order
    // Setting up a conversion costs far more than converting one short
    // text: one encoder serves every cell.
    mutable QStringEncoder encoder_;
    mutable std::vector<char> converted_;
};

} // namespace widgets
