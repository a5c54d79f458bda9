// The fuzzer's input read front to back as the values a host would send:
// each read takes the next bytes, and a used-up input reads as zeros, so
// every input is a valid run and a seed can be written by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool empty() const { return size == 0; }

    template <typename T>
    T take() {
        T value{};
        copyOut(&value, sizeof value);
        return value;
    }

    // A whole number in 0..limit.
    std::uint32_t below(std::uint32_t limit) { return take<std::uint16_t>() % (limit + 1); }

    // Copies the next bytes out; past the end the rest is zeros.
    void copyOut(void* into, std::size_t count) {
        std::size_t n = count < size ? count : size;
        std::memcpy(into, data, n);
        std::memset(static_cast<std::uint8_t*>(into) + n, 0, count - n);
        data += n;
        size -= n;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
};
