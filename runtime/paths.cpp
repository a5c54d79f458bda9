#include "runtime/paths.h"

#include <cstdio>

#include "platform/os/module.h"
#include "platform/os/system.h"

std::string ModuleDirectory() {
    std::string path = platform::ModuleFileName();
    std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

std::string ModulePath(const std::string& name) {
    bool leadingSeparator = !name.empty() && (name[0] == '\\' || name[0] == '/');
    return ModuleDirectory() + (leadingSeparator ? name.substr(1) : name);
}

void DebugLog(const std::string& text) {
    std::FILE* log = std::fopen(platform::DebugLogPath().c_str(), "a");
    if (!log) {
        return;
    }
    std::fprintf(log, "%s\n", text.c_str());
    std::fclose(log);
    platform::Beep(2000, 200);
}
