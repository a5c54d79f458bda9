#include "platform/os/module.h"

#include <windows.h>

namespace {
HINSTANCE moduleHandle = nullptr;
}

// The library load hook: records the module handle on every notification.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, LPVOID) {
    moduleHandle = instance;
    return TRUE;
}

namespace platform {

void* ModuleHandle() {
    return moduleHandle;
}

std::string ModuleFileName() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(moduleHandle, path, MAX_PATH);
    return std::string(path, length < MAX_PATH ? length : MAX_PATH);
}

}  // namespace platform
