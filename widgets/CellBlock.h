// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts of a block of cells, for the grid's history: all characters in
// one buffer and one offset a cell, so that a pasted block of 50,000 rows
// costs its characters and 8 bytes a cell, not a list per row and a string
// per cell. A cell may also be absent (it had no text of its own: it showed
// a loaded text, or nothing), at one bit a cell.
//
// A large buffer is memory of its own from the system, given back whole when
// the block goes: the history drops its oldest blocks as it fills, and blocks
// from the common heap would leave holes there that the process keeps.
#include <QString>
#include <QStringView>

#include <cstddef>
#include <vector>

namespace widgets {

namespace cellblock {

// A growing array of plain values, mapped from the system once it is large.
template <class T> class Buffer {
public:
    Buffer() = default;
    Buffer(Buffer&& other) noexcept;
    Buffer& operator=(Buffer&& other) noexcept;
    ~Buffer();

    void reserve(std::size_t count);
    void append(const T* values, std::size_t count);
    void shrink();
    std::size_t size() const { return size_; }
    std::size_t bytes() const { return capacity_ * sizeof(T); }
    const T* data() const { return data_; }
    T operator[](std::size_t i) const { return data_[i]; }

private:
    void release();
    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool mapped_ = false;
};

} // namespace cellblock

class CellBlock {
public:
    void reserve(std::size_t cells, qsizetype chars);
    void append(QStringView text);
    void appendAbsent();
    // Gives back what the buffers hold beyond the texts, once all are in.
    void squeeze();

    std::size_t size() const { return ends_.size(); }
    bool absent(std::size_t i) const { return !absent_.empty() && absent_[i]; }
    // Cell i's text; empty for an absent cell.
    QStringView text(std::size_t i) const
    {
        const std::size_t start = i == 0 ? 0 : ends_[i - 1];
        return QStringView(chars_.data() + start, static_cast<qsizetype>(ends_[i] - start));
    }
    // What the block holds in memory, in bytes.
    std::size_t bytes() const;

private:
    cellblock::Buffer<char16_t> chars_;
    cellblock::Buffer<std::size_t> ends_;
    std::vector<bool> absent_; // empty while no cell is absent
};

} // namespace widgets
