// Values the audio thread shares with the editor and control threads: each
// is a lock-free atomic of its own, read and written whole, so the sections
// keep reading like the script while no access is a data race.
#pragma once

#include <atomic>
#include <cstdint>

class SharedValue {
public:
    SharedValue() = default;
    SharedValue(const SharedValue&) = delete;
    SharedValue& operator=(const SharedValue& other) { return *this = static_cast<double>(other); }

    operator double() const { return value.load(std::memory_order_relaxed); }
    SharedValue& operator=(double x) {
        value.store(x, std::memory_order_relaxed);
        return *this;
    }

    // Raises the value to x if x is larger (a compare-and-swap maximum).
    void RaiseTo(double x) {
        double current = value.load(std::memory_order_relaxed);
        while (x > current && !value.compare_exchange_weak(current, x, std::memory_order_relaxed)) {
        }
    }

    // Hands out the value and leaves 0 in its place, in one step.
    double Take() { return value.exchange(0.0, std::memory_order_relaxed); }

private:
    std::atomic<double> value{0.0};
    static_assert(std::atomic<double>::is_always_lock_free);
};

// Sample frames measured since the last take. Only the audio thread counts,
// so counting is a plain load and store; a take moves the mark instead of
// resetting the count, and no frame is lost or taken twice. The count is
// published with release order and taken with acquire order, so that a take
// that sees frames also sees the peaks raised for them.
class FrameCounter {
public:
    void Add(std::int64_t frames) {
        counted.store(counted.load(std::memory_order_relaxed) + frames, std::memory_order_release);
    }

    // The frames counted since the last take or clear.
    std::int64_t Take() {
        std::int64_t now = counted.load(std::memory_order_acquire);
        std::int64_t pending = now - taken.exchange(now, std::memory_order_relaxed);
        return pending;
    }
    void Clear() {
        taken.store(counted.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    std::int64_t Pending() const {
        return counted.load(std::memory_order_relaxed) - taken.load(std::memory_order_relaxed);
    }

private:
    std::atomic<std::int64_t> counted{0};
    std::atomic<std::int64_t> taken{0};
    static_assert(std::atomic<std::int64_t>::is_always_lock_free);
};
