#include "platform/os/module.h"

#include <dlfcn.h>

namespace {

void* moduleHandle = nullptr;

// The library load hook: the loader runs this when it maps the library; the
// handle is the library's own, found without loading it a second time.
__attribute__((constructor)) void RecordModuleHandle() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&RecordModuleHandle), &info) && info.dli_fname) {
        moduleHandle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        if (moduleHandle) {
            dlclose(moduleHandle);  // NOLOAD took a reference; the mapping stays ours
        }
    }
}

}  // namespace

namespace platform {

void* ModuleHandle() {
    return moduleHandle;
}

std::string ModuleFileName() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&RecordModuleHandle), &info) && info.dli_fname) {
        return info.dli_fname;
    }
    return "";
}

}  // namespace platform
