// The X11 side of the GUI contract suites.
#include <dlfcn.h>

#include <cstdint>

#include "tests/gui/backend.h"
#include "tests/gui_linux/x11_host_window.h"

namespace mv::test {

mv::host::PluginBinary& ThePlugin() {
    static mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
    static bool kept = [] {
        // Kept mapped after the run, with the libraries it loaded, so that a
        // leak checker at exit can still name them.
        return dlopen(binary.path().c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    }();
    (void)kept;
    return binary;
}

void* BogusWindow() {
    return reinterpret_cast<void*>(std::uintptr_t{0x7FFFFF01});
}

// A paint shows as the window's own pixels coming back over the test's
// white, at a pixel the editor never paints white.
struct PaintWatch::State {
    void* window;
};

PaintWatch::PaintWatch(void* window) : state(new State{window}) {}
PaintWatch::~PaintWatch() = default;

void PaintWatch::mark() {
    FillWhite(state->window);
}

bool PaintWatch::paintedSinceMark() {
    return PixelOf(state->window, 390, 200) != 0xFFFFFFu;
}

// X11 shows the very pixels painted off screen.
const CaptureTolerance kCaptureTolerance{120, 110, 0};

}  // namespace mv::test
