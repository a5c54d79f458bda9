#include <dirent.h>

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

}  // namespace mv::host
