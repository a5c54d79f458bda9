// Loading a binary at run time and finding its exported symbols, and the
// folder of the running executable. Used by our own host, not by the plug-in.
#pragma once

#include <string>

namespace mv::host {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    // Loads the file; on failure returns false and error() says why.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    // The address of an exported symbol, or null.
    void* symbol(const char* name) const;

    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

// The folder that holds the running executable, without a trailing separator.
std::string ExecutableFolder();

// The separator of path components that the system writes.
char PathSeparator();

}  // namespace mv::host
