#include "tools/host/plugin_binary.h"

#include <utility>

#ifndef MV_PLUGIN_FILE
#error "MV_PLUGIN_FILE must name the plug-in file, e.g. Morrowvantage.so"
#endif

namespace mv::host {

PluginBinary::PluginBinary(std::string path) : path_(std::move(path)) {
    library_.open(path_);
}

PluginEntry PluginBinary::entry(const char* name) const {
    return reinterpret_cast<PluginEntry>(library_.symbol(name));
}

const char* PluginBinary::firstEntryName() const {
    for (const char* name : kEntryNames)
        if (entry(name) != nullptr) return name;
    return nullptr;
}

const char* PluginFileName() {
    return MV_PLUGIN_FILE;
}

std::string PluginBesideExecutable() {
    return ExecutableFolder() + PathSeparator() + PluginFileName();
}

}  // namespace mv::host
