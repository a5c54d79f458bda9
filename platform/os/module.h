// The plug-in library's own module: its handle, recorded by the load hook,
// and the path of its file.
#pragma once

#include <string>

namespace platform {

// The handle the system loader gave the library (an HMODULE on Windows).
void* ModuleHandle();

// Full path of the library's file; "" when the system cannot tell.
std::string ModuleFileName();

}  // namespace platform
