#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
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

// Closes files on a thread of its own, started once and kept, or here if
// none can be had. The file a rename replaces is kept open across the
// rename for this: its blocks are freed when the last reference to it goes,
// and on a file system mounted with discard that waits for the disk to trim
// them (0.3 to 0.5 ms for a plot's 75 kB, most of the rename's time).
class Closer {
public:
    void close(int fd) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (started_ || start()) {
                waiting_.push_back(fd);
                wake_.notify_one();
                return;
            }
        }
        ::close(fd);
    }

private:
    bool start() {
        try {
            std::thread([this] { run(); }).detach();
            started_ = true;
        } catch (const std::system_error&) {
        }
        return started_;
    }
    [[noreturn]] void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !waiting_.empty(); });
            const std::vector<int> closing = std::exchange(waiting_, {});
            lock.unlock();
            for (const int fd : closing) ::close(fd);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<int> waiting_;
    bool started_ = false;
};

void CloseElsewhere(int fd) {
    // Never destroyed: its thread may still wait on it as the process ends.
    static Closer* const closer = new Closer;
    closer->close(fd);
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

struct WholeFile::Temporary {
    std::string name;
    int fd = -1;
    int error = 0;  // errno of the making, when it failed
    std::unique_ptr<RemovedOnInterrupt> partial;
};

WholeFile::WholeFile(const std::string& path) : path_(path), temporary_(new Temporary) {
    Temporary& temporary = *temporary_;
    temporary.name = path + ".partial-XXXXXX";
    temporary.fd = mkstemp(temporary.name.data());
    if (temporary.fd < 0) {
        temporary.error = errno;
        return;
    }
    temporary.partial = std::make_unique<RemovedOnInterrupt>(temporary.name);
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(temporary.fd, 0666 & ~mask);
}

WholeFile::~WholeFile() {
    if (temporary_->fd < 0) return;
    ::close(temporary_->fd);
    std::remove(temporary_->name.c_str());
}

bool WholeFile::commit(const std::string& bytes, std::string& error) {
    Temporary& temporary = *temporary_;
    if (temporary.fd < 0) {
        error = std::strerror(temporary.error != 0 ? temporary.error : EBADF);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(temporary.fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
    const bool complete = done == bytes.size();
    const int closed = ::close(temporary.fd);
    temporary.fd = -1;
    if (closed != 0 || !complete || !RenameOver(temporary.name, path_)) {
        error = std::strerror(errno);
        std::remove(temporary.name.c_str());
        return false;
    }
    return true;
}

}  // namespace mv::host
