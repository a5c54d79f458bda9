// The X11 side of host_window.h that X11 code of the host's own (its tests'
// input and drawing) shares: the connection and the window ids.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

namespace mv::host {

// The connection the host windows are made on: one for the whole process,
// as a host has, opened on first use. Null without a display.
Display* HostDisplay();

// A window handle as effEditOpen takes it, and the X11 id it stands for.
inline Window WindowId(void* handle) {
    return static_cast<Window>(reinterpret_cast<std::uintptr_t>(handle));
}
inline void* WindowHandle(Window id) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}

}  // namespace mv::host
