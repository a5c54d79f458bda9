// What the X11 window tests add to the host window of tools/os: pixels read
// one at a time, a paint of the test's own, and input through the X
// server's test extension.
#pragma once

// Xlib's macros (None, Bool, Status...) clash with other headers: include
// this one last.
#include <gtest/gtest.h>

#include "tests/gui/backend.h"
#include "tools/os/host_window.h"
#include "tools/os/host_window_x11.h"

#include <X11/extensions/XTest.h>

#include <cstdint>
#include <vector>

namespace mv::test {

using mv::host::HostDisplay;
using mv::host::HostWindow;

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

// Input as a user makes it, through XTest, at points of a window at the
// top-left corner of a host window placed at (kHostLeft, kHostTop).
class X11Input {
public:
    // Whether the X server has the test extension.
    static bool Available();

    void moveTo(int x, int y);
    void button(unsigned int number, bool press);
    void key(KeySym symbol, bool press);
    // Idles the frame until all input made so far has reached its view: a
    // last move to a marker point comes after it on the frame's connection
    // too. The marker moves are left out of the record.
    void deliver(CFrame& frame, std::vector<MouseEvent>& events);

private:
    int marker = 0;
};

}  // namespace mv::test
