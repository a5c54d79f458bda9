#include "tools/os/process_memory.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace mv::host {

std::size_t ResidentBytes() {
    // The second field of statm: resident pages.
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) {
        return 0;
    }
    unsigned long size = 0, resident = 0;
    int read = std::fscanf(statm, "%lu %lu", &size, &resident);
    std::fclose(statm);
    return read == 2 ? resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

std::size_t PrivateBytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return 0;
    }
    std::size_t kilobytes = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        unsigned long value = 0;
        if (std::sscanf(line, "RssAnon: %lu", &value) == 1 ||
            std::sscanf(line, "RssShmem: %lu", &value) == 1) {
            kilobytes += value;
        }
    }
    std::fclose(status);
    return kilobytes * 1024;
}

std::size_t HeapBytesInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // mapped blocks included
}

}  // namespace mv::host
