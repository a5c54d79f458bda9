// Memory taken straight from the system in whole pages: it comes zeroed and
// is backed by physical memory only where it is touched, so a large block
// costs nothing until used.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace platform {

// A zeroed block of that many bytes, or null when the system has none.
void* MapZeroedPages(std::size_t bytes);

// Gives back a block of MapZeroedPages with the size it was asked for.
void UnmapPages(void* pages, std::size_t bytes);

// An array of values of a plain type in pages of its own, all zero bits at
// first; empty (false) when the system had no memory to give.
template <typename T>
class ZeroedPages {
    static_assert(std::is_trivially_copyable_v<T>, "zero bits must be a valid T");

public:
    explicit ZeroedPages(std::size_t count)
        : count(count), values(static_cast<T*>(MapZeroedPages(count * sizeof(T)))) {}
    ~ZeroedPages() { UnmapPages(values, count * sizeof(T)); }
    ZeroedPages(ZeroedPages&& other) noexcept
        : count(other.count), values(std::exchange(other.values, nullptr)) {}
    ZeroedPages(const ZeroedPages&) = delete;
    ZeroedPages& operator=(const ZeroedPages&) = delete;
    ZeroedPages& operator=(ZeroedPages&&) = delete;

    explicit operator bool() const { return values != nullptr; }
    T& operator[](std::size_t i) { return values[i]; }
    const T& operator[](std::size_t i) const { return values[i]; }

private:
    std::size_t count;
    T* values;
};

}  // namespace platform
