// What the GUI contract suites need to know of the window system they run
// on: the few places where X11 and Win32 differ for a test. Each back end's
// test folder implements it (backend_x11.cpp, backend_win32.cpp).
#pragma once

#include <memory>

#include "tools/host/plugin_binary.h"

namespace mv::test {

// The built plug-in beside the test, loaded once for the whole run.
mv::host::PluginBinary& ThePlugin();

// A window handle that names no window at all.
void* BogusWindow();

// Tells whether a window painted between a mark and a later look.
class PaintWatch {
public:
    explicit PaintWatch(void* window);
    ~PaintWatch();
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    void mark();
    bool paintedSinceMark();

private:
    struct State;
    std::unique_ptr<State> state;
};

// How a window's capture may differ from the picture painted off screen:
// the logo block in the top-left corner pulses from paint to paint, and a
// back end may round a few pixels elsewhere differently.
struct CaptureTolerance {
    int logoWidth;
    int logoHeight;
    int differingPixels;
};
extern const CaptureTolerance kCaptureTolerance;

}  // namespace mv::test
