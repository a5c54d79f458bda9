// What the X11 window tests add to the host window of tools/os: where it
// is on the screen, pixels read one at a time, and a paint of the test's own.
#pragma once

// Xlib's macros (None, Bool, Status...) clash with other headers: include
// this one last.
#include <gtest/gtest.h>

#include "tools/os/host_window.h"
#include "tools/os/host_window_x11.h"

#include <cstdint>

namespace mv::test {

using mv::host::HostDisplay;
using mv::host::HostWindow;

// Where the tests put their host windows on the screen.
constexpr int kHostLeft = 100;
constexpr int kHostTop = 100;

// One pixel of a window as 0xRRGGBB, or 0xDEADBEEF when it cannot be read.
inline std::uint32_t PixelOf(void* window, int x, int y) {
    mv::host::WindowPixels one = mv::host::CaptureArea(window, x, y, 1, 1);
    return one.empty() ? 0xDEADBEEFu : one.at(0, 0);
}

// Paints over a window with the test's own drawing, so that a paint of the
// editor's shows as the pixels coming back.
inline void FillWhite(void* window) {
    Display* display = HostDisplay();
    GC gc = XCreateGC(display, mv::host::WindowId(window), 0, nullptr);
    XSetForeground(display, gc, WhitePixel(display, DefaultScreen(display)));
    XFillRectangle(display, mv::host::WindowId(window), gc, 0, 0, 4096, 4096);
    XFreeGC(display, gc);
    XSync(display, False);
}

}  // namespace mv::test
