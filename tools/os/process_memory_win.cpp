#include "tools/os/process_memory.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <vector>

namespace mv::host {

namespace {

// The process's memory counters; all 0 when the system cannot tell.
PROCESS_MEMORY_COUNTERS MemoryCounters() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) {
        return PROCESS_MEMORY_COUNTERS{};
    }
    return counters;
}

}  // namespace

std::size_t ResidentBytes() {
    return MemoryCounters().WorkingSetSize;
}

std::size_t PrivateBytes() {
    // The commit charge; wine leaves the extended counters' copy of it 0.
    return MemoryCounters().PagefileUsage;
}

std::size_t HeapBytesInUse() {
    // A heap made between the two calls is left out.
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr));
    const DWORD listed = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    heaps.resize(std::min<std::size_t>(listed, heaps.size()));
    std::size_t busy = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) {
            continue;
        }
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                busy += entry.cbData;
            }
        }
        HeapUnlock(heap);
    }
    return busy;
}

}  // namespace mv::host
