#include "tools/os/process_memory.h"

#include <windows.h>

#include <psapi.h>

namespace mv::host {

std::size_t ResidentBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters))) {
        return 0;
    }
    return counters.WorkingSetSize;
}

}  // namespace mv::host
