// The Win32 side of the GUI contract suites.
#include <windows.h>

#include <cstdint>

#include "tests/gui/backend.h"
#include "tests/gui_windows/window_fixture.h"

namespace mv::test {

mv::host::PluginBinary& ThePlugin() {
    static mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
    return binary;
}

void* BogusWindow() {
    return reinterpret_cast<void*>(std::uintptr_t{0x1234560});
}

// A paint shows as a WM_PAINT that reached the window.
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

// Wine's GDI+ may round a channel of a few pixels differently from the
// picture painted off screen.
const CaptureTolerance kCaptureTolerance{130, 120, 400};

}  // namespace mv::test
