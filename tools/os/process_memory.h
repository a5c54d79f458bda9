// How much physical memory the running process holds. Used by our own
// benchmarks, not by the plug-in.
#pragma once

#include <cstddef>

namespace mv::host {

// Bytes of the process that are resident in physical memory now (the
// working set on Windows); 0 when the system cannot tell.
std::size_t ResidentBytes();

}  // namespace mv::host
