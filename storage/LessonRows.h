// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A lesson's rows as a save reads them: each text handed over in pieces, so
// that rows made while they are read (a grid converting what was typed) are
// never laid out whole beside the texts they come from. Texts are bytes as
// they stand (Windows-1250), as in the lesson files.
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace storage {

class ItemTable;

class LessonRows {
public:
    using Put = std::function<void(std::string_view)>;

    virtual ~LessonRows() = default;
    virtual std::size_t size() const = 0;
    // The rows as one table, when every text is held whole in one (the
    // usual case, and the fast one); nullptr otherwise.
    virtual const ItemTable* Whole() const = 0;
    // The English (english true) or Czech text of row i when the rows hold it
    // whole, as nearly all texts are; nothing when it is made only as Text
    // puts it. The view stays valid while the rows do not change.
    virtual std::optional<std::string_view> Held(std::size_t i, bool english) const = 0;
    // Puts the English (english true) or Czech text of row i, 0 <= i < size(),
    // into put, in pieces of any size: the same bytes at every call.
    virtual void Text(std::size_t i, bool english, const Put& put) const = 0;
};

// What a lesson text starts with and how long it is.
struct TextOutline {
    std::size_t size = 0;
    char front = 0; // 0 for an empty text
};
inline TextOutline OutlineOf(const LessonRows& rows, std::size_t i, bool english)
{
    TextOutline outline;
    if (const std::optional<std::string_view> held = rows.Held(i, english)) {
        outline.size = held->size();
        outline.front = held->empty() ? '\0' : held->front();
        return outline;
    }
    rows.Text(i, english, [&outline](std::string_view piece) {
        if (outline.size == 0 && !piece.empty())
            outline.front = piece.front();
        outline.size += piece.size();
    });
    return outline;
}

} // namespace storage
