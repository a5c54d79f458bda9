#include "platform/os/module.h"

#include <windows.h>

// The C++ runtime's own release of its emergency exception pool (about
// 72 KB from the process heap, taken when the library loads and otherwise
// kept after it unloads, since the runtime is linked into the library).
namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {
HINSTANCE moduleHandle = nullptr;
}

// The library load hook: records the module handle on every notification.
// When the host unloads the library (not at process exit, where the pool
// goes with the process), hands the exception pool back.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    moduleHandle = instance;
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        __gnu_cxx::__freeres();
    }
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
