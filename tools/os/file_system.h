// What mvhost needs to know of the paths it is given before it writes, and
// files written whole or not at all. Paths are UTF-8 on every system.
#pragma once

#include <memory>
#include <string>

namespace mv::host {

enum class PathKind { Missing, RegularFile, Directory, SymbolicLink, Other };

struct PathStatus {
    PathKind kind = PathKind::Missing;
    bool readOnly = false;  // no write permission set on the file itself
};

// What is at the path, a symbolic link not followed.
PathStatus StatusOf(const std::string& path);

// Whether what the path names can be read only once, front to back, so
// that a second opening would miss what the first read: a pipe, a FIFO, a
// socket, a terminal or another character device (on Linux also "-",
// libsndfile's name for standard input).
bool ReadsOnce(const std::string& path);

// Whether both paths name one existing file (through links, other spellings).
bool SameFile(const std::string& first, const std::string& second);

// Whether the folder exists and this process may create files in it.
bool IsWritableFolder(const std::string& folder);

// The folder part of a path ("." for a bare name) and the name after it.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// A file written whole or not at all: a temporary file beside the path,
// made at once, so that it can be made before the bytes are known, and put
// in the path's place by commit(). The temporary file is removed on
// interrupt, when commit() fails, and when the object goes uncommitted.
class WholeFile {
public:
    explicit WholeFile(const std::string& path);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Writes the bytes and puts the file in the path's place, once; false
    // with `error` set on failure (the temporary file's making included).
    bool commit(const std::string& bytes, std::string& error);

    struct Temporary;  // the system's own

private:
    std::string path_;
    std::unique_ptr<Temporary> temporary_;
};

// Writes the bytes to a temporary file beside the path and puts it in the
// path's place; false with `error` set, and nothing left behind, on failure.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace mv::host
