// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/ItemTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace storage {

// Sums every text first, so that a single Reserve and a single ReserveItems size the table before
// anything is appended. For example, "cat"/"kocka" and "dog"/"pes" reserve 8 + 6 = 14 bytes.
ItemTable ItemTable::From(const std::vector<Item>& items)
{
    ItemTable table;
    std::size_t bytes = 0;
    for (const Item& item : items)
        bytes += item.english.size() + item.czech.size();
    table.Reserve(bytes);
    table.ReserveItems(items.size());
    for (const Item& item : items)
        table.Append(item.english, item.czech);
    return table;
}

// Leaves other as a fresh empty table: no block, and start_ holding only its leading 0. czech_ is
// cleared outright because a moved-from vector may still hold elements.
ItemTable::ItemTable(ItemTable&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr))
    , used_(std::exchange(other.used_, 0))
    , capacity_(std::exchange(other.capacity_, 0))
    , start_(std::exchange(other.start_, {0}))
    , czech_(std::move(other.czech_))
{
    other.czech_.clear();
}

// The self check keeps a self-move from freeing the very block it would then take back.
ItemTable& ItemTable::operator=(ItemTable&& other) noexcept
{
    if (this != &other) {
        std::free(bytes_);
        bytes_ = std::exchange(other.bytes_, nullptr);
        used_ = std::exchange(other.used_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        start_ = std::exchange(other.start_, {0});
        czech_ = std::move(other.czech_);
        other.czech_.clear();
    }
    return *this;
}

ItemTable::~ItemTable()
{
    std::free(bytes_);
}

// The limit is tested as more > kMaxBytes - used_ so that the sum cannot overflow. Growth is to at
// least double, capped at kMaxBytes. For example, capacity 100, used 90 and more 30 give needed
// 120 and a new capacity of 200.
void ItemTable::Reserve(std::size_t more)
{
    if (more > kMaxBytes - used_)
        throw std::length_error("more text than one list of items can hold");
    const std::size_t needed = used_ + more;
    if (needed <= capacity_)
        return;
    const std::size_t capacity = std::min(std::max(needed, capacity_ * 2), kMaxBytes);
    // realloc leaves the new room untouched (no memory is spent on it until
    // it is written) and moves a large block by remapping its pages.
    void* grown = std::realloc(bytes_, capacity);
    // When realloc fails, the old block is still allocated and still owned by bytes_, so the table
    // stays whole when bad_alloc is thrown.
    if (!grown)
        throw std::bad_alloc();
    bytes_ = static_cast<char*>(grown);
    capacity_ = capacity;
}

// start_ gets room for one more entry than czech_, because it holds the leading 0 as well as an
// end offset for every item.
void ItemTable::ReserveItems(std::size_t more)
{
    const std::size_t needed = czech_.size() + more;
    if (needed <= czech_.capacity())
        return;
    const std::size_t capacity = std::max(needed, czech_.capacity() * 2);
    czech_.reserve(capacity);
    start_.reserve(capacity + 1);
}

// Item i's English runs from start_[i] to czech_[i], and its Czech runs to start_[i+1]. For
// example, on an empty table Append("cat","kocka") pushes 3 to czech_ and 8 to start_, giving
// start_ {0,8}.
void ItemTable::Append(std::string_view english, std::string_view czech)
{
    Reserve(english.size() + czech.size());
    ReserveItems(1);
    if (!english.empty())
        std::memcpy(bytes_ + used_, english.data(), english.size());
    if (!czech.empty())
        std::memcpy(bytes_ + used_ + english.size(), czech.data(), czech.size());
    czech_.push_back(static_cast<std::uint32_t>(used_ + english.size()));
    used_ += english.size() + czech.size();
    start_.push_back(static_cast<std::uint32_t>(used_));
}

// Copies other's bytes after ours in one block and shifts each offset by base. other.start_[0] is
// skipped because our last start_ entry already marks where its first item begins. For example,
// with used_ 8, an item of other with offsets 3 and 6 is pushed as 11 and 14.
void ItemTable::Append(const ItemTable& other)
{
    Reserve(other.used_);
    ReserveItems(other.size());
    if (other.used_ > 0)
        std::memcpy(bytes_ + used_, other.bytes_, other.used_);
    const auto base = static_cast<std::uint32_t>(used_);
    for (std::size_t i = 0; i < other.size(); ++i) {
        czech_.push_back(base + other.czech_[i]);
        start_.push_back(base + other.start_[i + 1]);
    }
    used_ += other.used_;
}

// Appends an item whose texts already lie in bytes_ at or after used_, closing any gap. For
// example, used_ 10, English at 15 (3 bytes) and Czech at 20 (4 bytes) end at 10..13 and 13..17,
// with start_ 17.
void ItemTable::KeepInPlace(std::size_t english, std::size_t englishSize, std::size_t czech, std::size_t czechSize)
{
    // Both texts lie at or after used_, English first: moving them down in
    // this order never overwrites a byte still to be moved.
    if (english != used_)
        std::memmove(bytes_ + used_, bytes_ + english, englishSize);
    if (czech != used_ + englishSize)
        std::memmove(bytes_ + used_ + englishSize, bytes_ + czech, czechSize);
    czech_.push_back(static_cast<std::uint32_t>(used_ + englishSize));
    used_ += englishSize + czechSize;
    start_.push_back(static_cast<std::uint32_t>(used_));
}

// Swaps in a new table, so the block is freed rather than kept for reuse.
void ItemTable::Clear()
{
    *this = ItemTable();
}

std::vector<Item> ItemTable::ToItems() const
{
    std::vector<Item> items;
    items.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        items.push_back(Item{std::string(English(i)), std::string(Czech(i))});
    return items;
}

// Sizes are compared first, so the loop only runs over items that both sides have.
bool operator==(const ItemTable& table, const std::vector<Item>& items)
{
    if (table.size() != items.size())
        return false;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (table.English(i) != items[i].english || table.Czech(i) != items[i].czech)
            return false;
    return true;
}

} // namespace storage
