// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A list of items held compactly: all texts in one byte arena, each item's
// place in it as two 32-bit offsets (eight bytes an item in all), so a lesson
// of millions of short lines costs little more than its file. Texts are bytes
// as they stand (Windows-1250), as in the lesson files.
#include "storage/Item.h"
#include "storage/LessonRows.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

struct FileStamp;
struct SkippedLines;

class ItemTable final : public LessonRows {
public:
    // The arena's limit: offsets stay within 31 bits (and so do the field
    // splitter's positions in any one line).
    static constexpr std::size_t kMaxBytes = 0x7fffffff;

    ItemTable() = default;
    ItemTable(ItemTable&& other) noexcept;
    ItemTable& operator=(ItemTable&& other) noexcept;
    ItemTable(const ItemTable&) = delete;
    ItemTable& operator=(const ItemTable&) = delete;
    ~ItemTable() override;

    std::size_t size() const override { return czech_.size(); }
    bool empty() const { return czech_.empty(); }
    // Item i, 0 <= i < size(). The views stay valid until the table changes.
    std::string_view English(std::size_t i) const { return Text(start_[i], czech_[i]); }
    std::string_view Czech(std::size_t i) const { return Text(czech_[i], start_[i + 1]); }
    const ItemTable* Whole() const override { return this; }
    std::optional<std::string_view> Held(std::size_t i, bool english) const override
    {
        return english ? English(i) : Czech(i);
    }
    void Text(std::size_t i, bool english, const Put& put) const override { put(english ? English(i) : Czech(i)); }
    // All texts together, in bytes.
    std::size_t TextBytes() const { return used_; }

    // Raises std::length_error when the arena would pass kMaxBytes.
    void Append(std::string_view english, std::string_view czech);
    // Every item of other after these; the same error, and then the table
    // stays as it was.
    void Append(const ItemTable& other);
    // The same for texts made while they are appended, with no copy of them
    // beside the table: english(put), then czech(put), call
    // put(std::string_view) for their text's pieces in order. On any failure
    // the table stays as it was.
    template <class PutEnglish, class PutCzech> void AppendPieces(PutEnglish english, PutCzech czech);
    // Keeps the items for which keep(i) is true, in their order; in place.
    template <class Keep> void Retain(Keep keep);
    void Clear();

    static ItemTable From(const std::vector<Item>& items);
    std::vector<Item> ToItems() const;
    friend bool operator==(const ItemTable& table, const std::vector<Item>& items);

private:
    friend void ReadLessonItems(const std::string& path, ItemTable& into, FileStamp* stamp, SkippedLines* skipped);
    friend void PeekLessonItems(const std::string& path, ItemTable& into);
    friend class LessonReader;
    // Reads the lesson open at fd into the table (the lesson reader's core).
    static void ReadOpenLesson(int fd, const std::string& path, const FileStamp& opened, ItemTable& into,
        FileStamp* stamp, SkippedLines* skipped);

    std::string_view Text(std::uint32_t from, std::uint32_t to) const
    {
        return {bytes_ + from, static_cast<std::size_t>(to - from)};
    }
    // Room for at least `more` further bytes; the capacity at least doubles,
    // grown with realloc so large arenas are remapped rather than copied.
    // Raises std::length_error past kMaxBytes.
    void Reserve(std::size_t more);
    // Room for `more` further items in the offset lists, growing them at least
    // twofold (many lessons are appended one after another).
    void ReserveItems(std::size_t more);
    // Item of texts [english, english + englishSize) and [czech, czech +
    // czechSize), found at or after the end of the texts: moves them down
    // to the end (the reader splits a file read into the arena in place).
    void KeepInPlace(std::size_t english, std::size_t englishSize, std::size_t czech, std::size_t czechSize);

    char* bytes_ = nullptr;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    // start_[i]: where item i's English text begins; start_[size()] is the
    // end of the texts. czech_[i]: where its Czech text begins (and its
    // English one ends).
    std::vector<std::uint32_t> start_{0};
    std::vector<std::uint32_t> czech_;
};

template <class PutEnglish, class PutCzech> void ItemTable::AppendPieces(PutEnglish english, PutCzech czech)
{
    ReserveItems(1);
    const std::size_t from = used_;
    const auto put = [this](std::string_view piece) {
        Reserve(piece.size());
        std::char_traits<char>::copy(bytes_ + used_, piece.data(), piece.size());
        used_ += piece.size();
    };
    std::size_t split = from;
    try {
        english(put);
        split = used_;
        czech(put);
    } catch (...) {
        used_ = from;
        throw;
    }
    czech_.push_back(static_cast<std::uint32_t>(split));
    start_.push_back(static_cast<std::uint32_t>(used_));
}

template <class Keep> void ItemTable::Retain(Keep keep)
{
    std::size_t kept = 0;
    std::uint32_t out = 0;
    const std::size_t count = size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!keep(i))
            continue;
        const std::uint32_t from = start_[i];
        const std::uint32_t split = czech_[i];
        const std::uint32_t to = start_[i + 1];
        if (out != from)
            std::char_traits<char>::move(bytes_ + out, bytes_ + from, to - from);
        start_[kept] = out;
        czech_[kept] = out + (split - from);
        out += to - from;
        ++kept;
    }
    start_.resize(kept + 1);
    start_[kept] = out;
    czech_.resize(kept);
    used_ = out;
}

} // namespace storage
