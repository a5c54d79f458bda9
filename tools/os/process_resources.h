// What the running process holds of the system besides memory: open
// handles (file descriptors on Linux) and threads, and the processor time
// it has used. Used by our own tests and benchmarks, not by the plug-in.
#pragma once

namespace mv::host {

// Open file descriptors on Linux, open handles on Windows; -1 when the
// system cannot tell.
int OpenHandleCount();

// Threads of this process; -1 when the system cannot tell.
int ThreadCount();

// Processor time that all the process's threads have used so far, user and
// system together, in seconds; -1 when the system cannot tell.
double ProcessCpuSeconds();

}  // namespace mv::host
