#include "runtime/paths.h"

#include <cstdio>

#include "platform/os/module.h"
#include "platform/os/system.h"

std::string DirectoryOf(const std::string& file) {
    std::size_t separator = file.find_last_of("\\/");
    return separator == std::string::npos ? "" : file.substr(0, separator + 1);
}

std::string PathIn(const std::string& directory, const std::string& name) {
    bool leadingSeparator = !name.empty() && (name[0] == '\\' || name[0] == '/');
    return directory + (leadingSeparator ? name.substr(1) : name);
}

std::string ModuleDirectory() {
    return DirectoryOf(platform::ModuleFileName());
}

std::string ModulePath(const std::string& name) {
    return PathIn(ModuleDirectory(), name);
}

void DebugLog(const std::string& text) {
    DebugLogTo(platform::DebugLogPath(), text);
}

void DebugLogTo(const std::string& logFile, const std::string& text) {
    std::FILE* log = std::fopen(logFile.c_str(), "a");
    if (!log) {
        return;
    }
    std::fprintf(log, "%s\n", text.c_str());
    std::fclose(log);
    platform::Beep(2000, 200);
}
