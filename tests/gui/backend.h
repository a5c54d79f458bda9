// What the GUI contract suites need to know of the window system they run
// on: the few places where X11 and Win32 differ for a test. Each back end's
// test folder implements it (backend_x11.cpp, backend_win32.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/geometry.h"
#include "tools/host/plugin_binary.h"

class CFrame;

namespace mv::test {

// Where the tests put their host windows on the screen.
constexpr int kHostLeft = 100;
constexpr int kHostTop = 100;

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
    // How long the window's paints took on average while watched, where the
    // test's thread runs them (Win32); 0 where it cannot tell (X11).
    double meanPaintMilliseconds() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

// How a window's capture may differ from the picture painted off screen:
// the logo block in the top-left corner pulses from paint to paint, a back
// end may round a few pixels elsewhere differently, and a display of fewer
// than 8 bits a channel shows every channel only to its own precision.
struct CaptureTolerance {
    int logoWidth;
    int logoHeight;
    int differingPixels;
    int channelLevels;  // how far a channel may be from the one painted
};
const CaptureTolerance& TheCaptureTolerance();

// A mouse event as a view received it.
struct MouseEvent {
    char kind;  // 'd'own, 'u'p, 'm'oved
    CPoint where;
    std::int32_t buttons;
};

// The left button and moves as a user makes them, through the window
// system's own input, at points of a window at the top-left corner of a
// host window placed at (kHostLeft, kHostTop).
class Pointer {
public:
    explicit Pointer(void* window);
    ~Pointer();
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    void moveTo(int x, int y);
    void press();
    void release();
    // Returns once all input made so far has reached the frame's view, which
    // records it into events.
    void deliver(CFrame& frame, std::vector<MouseEvent>& events);

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace mv::test
