// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/LessonTexts.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>

namespace text {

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

bool LessonTexts::equals(int col, int row, QStringView text) const
{
    std::string_view bytes = Bytes(col, row);
    if (bytes.size() != static_cast<std::size_t>(text.size()))
        return false;
    // A piece at a time, so comparing a huge cell costs no copy of it.
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    while (!bytes.empty()) {
        const std::size_t size = std::min(bytes.size(), kPiece);
        const QString decoded = decoder_.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(size)));
        if (decoded != text.first(static_cast<qsizetype>(size)))
            return false;
        bytes.remove_prefix(size);
        text = text.sliced(static_cast<qsizetype>(size));
    }
    return true;
}

} // namespace text
