// The table behind RemovedOnInterrupt, fixed in size so that a signal
// handler can walk it without allocating or locking.
#pragma once

#include <atomic>
#include <string>

namespace mv::host {

struct InterruptSlots {
    static constexpr int kSlots = 128;
    static constexpr unsigned kPathBytes = 4096;
    static constexpr int kFree = 0;
    static constexpr int kFilling = 1;
    static constexpr int kHeld = 2;

    std::atomic<int> state[kSlots] = {};
    char paths[kSlots][kPathBytes] = {};

    // A slot holding the path, or -1 when none is free.
    int take(const std::string& path);
    void release(int slot);
};

InterruptSlots& TheInterruptSlots();

}  // namespace mv::host
