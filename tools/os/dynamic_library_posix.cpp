#include "tools/os/dynamic_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace mv::host {

bool DynamicLibrary::open(const std::string& path) {
    close();
    error_.clear();
    // A bare file name would send dlopen through the library search path.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // Kept mapped after the close, as hosts that cache plug-ins do: what its
    // libraries hold for the whole process then stays readable at exit.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = why != nullptr ? why : "dlopen failed";
        return false;
    }
    return true;
}

void DynamicLibrary::close() {
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::symbol(const char* name) const {
    if (handle_ == nullptr || name == nullptr) return nullptr;
    return dlsym(handle_, name);
}

std::string ExecutableFolder() {
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return ".";
    std::string path(buffer.data(), static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

char PathSeparator() {
    return '/';
}

}  // namespace mv::host
