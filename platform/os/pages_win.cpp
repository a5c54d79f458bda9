#include "platform/os/pages.h"

#include <windows.h>

namespace platform {

void* MapZeroedPages(std::size_t bytes) {
    // Committed pages read as zeros; the system backs each one on first touch.
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void UnmapPages(void* pages, std::size_t) {
    if (pages) {
        VirtualFree(pages, 0, MEM_RELEASE);
    }
}

}  // namespace platform
