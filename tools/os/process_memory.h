// How much physical memory the running process holds. Used by our own
// benchmarks, not by the plug-in.
#pragma once

#include <cstddef>

namespace mv::host {

// Bytes of the process that are resident in physical memory now (the
// working set on Windows); 0 when the system cannot tell.
std::size_t ResidentBytes();

// Bytes of memory that belong to this process alone, without the pages of
// mapped files such as the libraries' code and tables: its resident
// anonymous and shared memory on Linux, its commit charge on Windows; 0
// when the system cannot tell.
std::size_t PrivateBytes();

// Bytes handed out by the C heap (Linux) or by all the process's heaps
// (Windows) and not yet given back; 0 when the system cannot tell.
std::size_t HeapBytesInUse();

}  // namespace mv::host
