// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/CellBlock.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace widgets {

namespace cellblock {

namespace {

// From this size on a buffer is mapped from the system (the size from which
// the C library maps by itself, before it learns to keep freed blocks).
constexpr std::size_t kMappedBytes = std::size_t{128} << 10;

// Rounds up to whole 4096-byte pages: 131073 bytes become 135168, that is 33 pages.
std::size_t PageRounded(std::size_t bytes)
{
    constexpr std::size_t kPage = 4096;
    return (bytes + kPage - 1) / kPage * kPage;
}

} // namespace

// The source is left empty, so its destructor frees nothing.
template <class T>
Buffer<T>::Buffer(Buffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
    , capacity_(std::exchange(other.capacity_, 0))
    , mapped_(std::exchange(other.mapped_, false))
{
}

template <class T> Buffer<T>& Buffer<T>::operator=(Buffer&& other) noexcept
{
    // Without this guard a self-move would release the data and then take back the cleared
    // pointer.
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

template <class T> Buffer<T>::~Buffer()
{
    release();
}

template <class T> void Buffer<T>::release()
{
    if (!data_)
        return;
    // For mapped memory capacity_ counts whole pages, as reserve sets it, so this unmaps the full
    // mapped length.
    if (mapped_)
        munmap(data_, capacity_ * sizeof(T));
    else
        std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
    mapped_ = false;
}

// Never shrinks. Elements are moved by memcpy, so T must be a plain value; only char16_t and
// std::size_t are instantiated.
template <class T> void Buffer<T>::reserve(std::size_t count)
{
    if (count <= capacity_)
        return;
    const std::size_t wanted = count * sizeof(T);
    T* data = nullptr;
    std::size_t capacity = count;
    bool mapped = false;
    if (wanted >= kMappedBytes) {
        const std::size_t bytes = PageRounded(wanted);
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        data = static_cast<T*>(memory);
        // The page rounding becomes usable room: 70000 char16_t need 140000 bytes, mapped as
        // 143360, so capacity is 71680.
        capacity = bytes / sizeof(T);
        mapped = true;
    } else {
        data = static_cast<T*>(std::malloc(wanted));
        if (!data)
            throw std::bad_alloc();
    }
    if (size_ > 0)
        std::memcpy(data, data_, size_ * sizeof(T));
    // release clears size_, so it is saved first; the copy comes before release because release
    // frees the old data.
    const std::size_t size = size_;
    release();
    data_ = data;
    size_ = size;
    capacity_ = capacity;
    mapped_ = mapped;
}

template <class T> void Buffer<T>::append(const T* values, std::size_t count)
{
    // Growth at least doubles, so a run of single appends copies the buffer only a logarithmic
    // number of times: size 10 at capacity 10 plus one reserves 20.
    if (size_ + count > capacity_)
        reserve(std::max(size_ + count, 2 * capacity_));
    if (count > 0)
        std::memcpy(data_ + size_, values, count * sizeof(T));
    size_ += count;
}

template <class T> void Buffer<T>::shrink()
{
    // Growing by appends may leave up to half the buffer unused.
    if (capacity_ - size_ <= size_ / 8)
        return;
    Buffer<T> fitted;
    fitted.reserve(size_);
    fitted.append(data_, size_);
    *this = std::move(fitted);
}

// The member definitions live in this file, so each element type in use is instantiated here.
template class Buffer<char16_t>;
template class Buffer<std::size_t>;

} // namespace cellblock

void CellBlock::reserve(std::size_t cells, qsizetype chars)
{
    ends_.reserve(cells);
    chars_.reserve(static_cast<std::size_t>(chars));
}

void CellBlock::append(QStringView text)
{
    // Each cell stores only its end offset; text(i) spans from the previous cell's end to its own.
    chars_.append(text.utf16(), static_cast<std::size_t>(text.size()));
    const std::size_t end = chars_.size();
    ends_.append(&end, 1);
    if (!absent_.empty())
        absent_.push_back(false);
}

void CellBlock::appendAbsent()
{
    // absent_ is filled in only at the first absent cell: after three texts it becomes {false,
    // false, false, true}.
    if (absent_.empty())
        absent_.assign(ends_.size(), false);
    const std::size_t end = chars_.size();
    ends_.append(&end, 1);
    absent_.push_back(true);
}

void CellBlock::squeeze()
{
    chars_.shrink();
    ends_.shrink();
    absent_.shrink_to_fit();
}

std::size_t CellBlock::bytes() const
{
    // vector<bool> capacity counts bits, hence the division by 8.
    return sizeof(CellBlock) + chars_.bytes() + ends_.bytes() + absent_.capacity() / 8;
}

} // namespace widgets
