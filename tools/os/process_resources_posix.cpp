#include <dirent.h>
#include <time.h>

#include <cstdio>

#include "tools/os/process_resources.h"

namespace mv::host {

int OpenHandleCount() {
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) {
        return -1;
    }
    int count = 0;
    while (const dirent* entry = readdir(folder)) {
        count += entry->d_name[0] != '.';
    }
    closedir(folder);
    return count - 1;  // the folder being read
}

int ThreadCount() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return -1;
    }
    char line[256];
    int threads = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "Threads: %d", &threads) == 1) {
            break;
        }
    }
    std::fclose(status);
    return threads;
}

double ProcessCpuSeconds() {
    timespec used{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0) {
        return -1;
    }
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

}  // namespace mv::host
