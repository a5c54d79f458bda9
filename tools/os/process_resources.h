// What the running process holds of the system besides memory: open
// handles (file descriptors on Linux) and threads. Used by our own tests,
// not by the plug-in.
#pragma once

namespace mv::host {

// Open file descriptors on Linux, open handles on Windows; -1 when the
// system cannot tell.
int OpenHandleCount();

// Threads of this process; -1 when the system cannot tell.
int ThreadCount();

}  // namespace mv::host
