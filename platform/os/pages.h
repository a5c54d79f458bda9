// Memory taken straight from the system in whole pages: it is backed by
// physical memory only where it is touched, so a large block costs nothing
// until used.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace platform {

// A zeroed block of that many bytes, or null when the system has none.
void* MapZeroedPages(std::size_t bytes);

// Gives back a block of MapZeroedPages with the size it was asked for.
void UnmapPages(void* pages, std::size_t bytes);

// Blocks for arrays whose elements are always written before they are read:
// a block given back is kept for the process (a few of them) and handed out
// again as its last user left it, so that once the first ones are made no
// block is mapped or unmapped. Take answers null when the system has none.
void* TakeKeptPages(std::size_t bytes);
void GiveBackKeptPages(void* pages, std::size_t bytes);

// An array of values of a plain type in kept pages: each value is set before
// it is read.
template <typename T>
class KeptPages {
    static_assert(std::is_trivially_copyable_v<T>, "a kept value is left as it was");

public:
    explicit KeptPages(std::size_t count)
        : count(count), values(static_cast<T*>(TakeKeptPages(count * sizeof(T)))) {}
    ~KeptPages() { GiveBackKeptPages(values, count * sizeof(T)); }
    KeptPages(const KeptPages&) = delete;
    KeptPages& operator=(const KeptPages&) = delete;

    explicit operator bool() const { return values != nullptr; }
    T& operator[](std::size_t i) { return values[i]; }
    const T& operator[](std::size_t i) const { return values[i]; }

private:
    std::size_t count;
    T* values;
};

}  // namespace platform
