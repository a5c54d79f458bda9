// The Win32 side of the GUI contract suites.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "tests/gui/backend.h"
#include "tests/gui_windows/paint_counter.h"
#include "tools/os/host_window.h"

namespace mv::test {

mv::host::PluginBinary& ThePlugin() {
    static mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
    return binary;
}

void* BogusWindow() {
    return reinterpret_cast<void*>(std::uintptr_t{0x1234560});
}

// A paint shows as the paint counter counts it: a WM_PAINT, or a timer
// message during which the window painted.
struct PaintWatch::State {
    explicit State(void* window) : counter(static_cast<HWND>(window)) {}
    PaintCounter counter;
    int marked = 0;
};

PaintWatch::PaintWatch(void* window) : state(new State(window)) {}
PaintWatch::~PaintWatch() = default;

void PaintWatch::mark() {
    state->marked = state->counter.paints();
}

bool PaintWatch::paintedSinceMark() {
    return state->counter.paints() > state->marked;
}

double PaintWatch::meanPaintMilliseconds() const {
    const int paints = state->counter.paints();
    return paints > 0 ? state->counter.millisecondsPainting() / paints : 0;
}

// Wine's GDI+ may round a channel of a few pixels differently from the
// picture painted off screen.
const CaptureTolerance& TheCaptureTolerance() {
    static const CaptureTolerance tolerance{130, 120, 400, 0};
    return tolerance;
}

// Real input through SendInput, each event handled by the message loop
// before the next, so that no move is merged into a later one.
struct Pointer::State {
    HWND window;
    POINT at{0, 0};

    void send(DWORD flags) {
        POINT screen = at;
        ClientToScreen(window, &screen);
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
        EXPECT_EQ(SendInput(1, &input, sizeof input), 1u);
        mv::host::PumpEvents(60);
    }
};

Pointer::Pointer(void* window) : state(new State{static_cast<HWND>(window)}) {}
Pointer::~Pointer() = default;

void Pointer::moveTo(int x, int y) {
    state->at = POINT{x, y};
    state->send(0);
}

void Pointer::press() {
    state->send(MOUSEEVENTF_LEFTDOWN);
}

void Pointer::release() {
    state->send(MOUSEEVENTF_LEFTUP);
}

void Pointer::deliver(CFrame&, std::vector<MouseEvent>&) {
    mv::host::PumpEvents(60);
}

}  // namespace mv::test
