// Files that an interrupted run must not leave behind: on Ctrl-C or SIGTERM
// (Windows: the console's control events) the registered files are removed
// before the process ends as the signal asks.
#pragma once

#include <string>

namespace mv::host {

// Sets the handlers up; once per process, before the first file is written.
void RemoveFilesOnInterrupt();

// Registers a file for removal on interrupt while the object lives. The
// table is of fixed size: past it a file is not registered.
class RemovedOnInterrupt {
public:
    explicit RemovedOnInterrupt(const std::string& path);
    ~RemovedOnInterrupt();
    RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
    RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;

private:
    int slot_;
};

}  // namespace mv::host
