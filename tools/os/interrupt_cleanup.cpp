#include "tools/os/interrupt_cleanup.h"

#include <cstring>

#include "tools/os/interrupt_slots.h"

namespace mv::host {

InterruptSlots& TheInterruptSlots() {
    static InterruptSlots slots;
    return slots;
}

int InterruptSlots::take(const std::string& path) {
    if (path.size() >= kPathBytes) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!state[i].compare_exchange_strong(expected, kFilling, std::memory_order_acquire))
            continue;
        std::memcpy(paths[i], path.c_str(), path.size() + 1);
        state[i].store(kHeld, std::memory_order_release);
        return i;
    }
    return -1;
}

void InterruptSlots::release(int slot) {
    if (slot >= 0) state[slot].store(kFree, std::memory_order_release);
}

RemovedOnInterrupt::RemovedOnInterrupt(const std::string& path)
    : slot_(TheInterruptSlots().take(path)) {}

RemovedOnInterrupt::~RemovedOnInterrupt() {
    TheInterruptSlots().release(slot_);
}

}  // namespace mv::host
