#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "tools/os/file_system.h"
#include "tools/os/interrupt_cleanup.h"

namespace mv::host {

PathStatus StatusOf(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return {};
    PathStatus status;
    if (S_ISLNK(info.st_mode))
        status.kind = PathKind::SymbolicLink;
    else if (S_ISREG(info.st_mode))
        status.kind = PathKind::RegularFile;
    else if (S_ISDIR(info.st_mode))
        status.kind = PathKind::Directory;
    else
        status.kind = PathKind::Other;
    // The permission bits, not access(): root may write anything.
    status.readOnly =
        (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
    return status;
}

bool ReadsOnce(const std::string& path) {
    struct stat info {};
    if (path == "-") return true;
    return stat(path.c_str(), &info) == 0 &&
           (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode));
}

bool SameFile(const std::string& first, const std::string& second) {
    struct stat a {
    }, b{};
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool IsWritableFolder(const std::string& folder) {
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           access(folder.c_str(), W_OK | X_OK) == 0;
}

namespace {

// Closes a file on a thread of its own, or here if none can be had. The
// file a rename replaces is kept open across the rename for this: its
// blocks are freed when the last reference to it goes, and on a file
// system mounted with discard that waits for the disk to trim them (0.3
// to 0.5 ms for a plot's 75 kB, most of the rename's time).
void CloseElsewhere(int fd) {
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

// Renames from over to, the file it replaces (if any) closed elsewhere;
// false with errno set by the rename when it fails.
bool RenameOver(const std::string& from, const std::string& to) {
    const int replaced = ::open(to.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        const int renameError = errno;
        if (replaced >= 0) ::close(replaced);
        errno = renameError;
        return false;
    }
    if (replaced >= 0) CloseElsewhere(replaced);
    return true;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
    std::string name = path + ".partial-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    RemovedOnInterrupt partial(name);
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
    const bool complete = done == bytes.size();
    if (::close(fd) != 0 || !complete || !RenameOver(name, path)) {
        error = std::strerror(errno);
        std::remove(name.c_str());
        return false;
    }
    return true;
}

}  // namespace mv::host
