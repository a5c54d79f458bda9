// A plug-in file loaded into this process, and its exported entry points.
#pragma once

#include <string>

#include "platform/vst/vst_abi.h"
#include "tools/os/dynamic_library.h"

namespace mv::host {

using PluginEntry = AEffect* (*)(audioMasterCallback);

// The names hosts look up, in the order they try them.
inline constexpr const char* kEntryNames[] = {"VSTPluginMain", "main", "MAIN"};

class PluginBinary {
public:
    // Loads the file at once; check loaded() and error().
    explicit PluginBinary(std::string path);
    ~PluginBinary() = default;  // unloads the file
    PluginBinary(const PluginBinary&) = delete;
    PluginBinary& operator=(const PluginBinary&) = delete;

    bool loaded() const { return library_.isOpen(); }
    const std::string& error() const { return library_.error(); }
    const std::string& path() const { return path_; }

    // The exported function of that name, or null.
    PluginEntry entry(const char* name) const;

    // The first of kEntryNames that the file exports, or null.
    const char* firstEntryName() const;

private:
    std::string path_;
    DynamicLibrary library_;
};

// The built plug-in's file name on this platform (Morrowvantage.so / .dll).
const char* PluginFileName();

// The plug-in file in the folder of the running executable, where the build
// puts it next to the tests and the host.
std::string PluginBesideExecutable();

}  // namespace mv::host
