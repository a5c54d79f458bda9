#include "tools/os/dynamic_library.h"

#include <windows.h>

namespace mv::host {

namespace {

std::string LastErrorText(const char* what) {
    const DWORD code = GetLastError();
    char* text = nullptr;
    FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message = std::string(what) + " failed, error " + std::to_string(code);
    if (text != nullptr) {
        std::string detail(text);
        LocalFree(text);
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r'))
            detail.pop_back();
        message += ": " + detail;
    }
    return message;
}

}  // namespace

bool DynamicLibrary::open(const std::string& path) {
    close();
    error_.clear();
    // No message box for a file that cannot be loaded: the caller reports it.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) error_ = LastErrorText("LoadLibraryA");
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
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return ".";
    std::string path(buffer, length);
    const size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) return ".";
    return path.substr(0, separator);
}

char PathSeparator() {
    return '\\';
}

}  // namespace mv::host
