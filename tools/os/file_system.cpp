#include "tools/os/file_system.h"

namespace mv::host {

namespace {

size_t LastSeparator(const std::string& path) {
#ifdef _WIN32
    return path.find_last_of("\\/:");
#else
    return path.rfind('/');
#endif
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const size_t separator = LastSeparator(path);
    if (separator == std::string::npos) return ".";
    return separator == 0 ? path.substr(0, 1) : path.substr(0, separator + 1);
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
    return WholeFile(path).commit(bytes, error);
}

std::string NameOf(const std::string& path) {
    const size_t separator = LastSeparator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace mv::host
