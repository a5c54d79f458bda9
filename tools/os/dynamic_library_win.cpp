#include "tools/os/dynamic_library.h"

#include <windows.h>

#include "tools/os/wide_text.h"

namespace mv::host {

bool DynamicLibrary::open(const std::string& path) {
    close();
    error_.clear();
    // No message box for a file that cannot be loaded: the caller reports it.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryW(Wide(path).c_str());
    if (module == nullptr) error_ = SystemErrorText(GetLastError(), path);
    SetErrorMode(previous);
    handle_ = reinterpret_cast<void*>(module);
    return handle_ != nullptr;
}

void DynamicLibrary::close() {
    if (handle_ != nullptr) {
        FreeLibrary(static_cast<HMODULE>(handle_));
        handle_ = nullptr;
    }
}

void* DynamicLibrary::symbol(const char* name) const {
    if (handle_ == nullptr || name == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::string ExecutableFolder() {
    wchar_t buffer[32768] = {};
    const DWORD length = GetModuleFileNameW(nullptr, buffer, 32767);
    if (length == 0 || length >= 32767) return ".";
    const std::string path = Utf8(std::wstring(buffer, length));
    const size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return ".";
    return path.substr(0, separator);
}

char PathSeparator() {
    return '\\';
}

}  // namespace mv::host
