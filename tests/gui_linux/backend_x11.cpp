// The X11 side of the GUI contract suites.
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/gui/frame.h"
#include "tests/gui/backend.h"
#include "tests/gui/recording_view.h"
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

// The editor paints on its pacing thread.
double PaintWatch::meanPaintMilliseconds() const {
    return 0;
}

// X11 shows the very pixels painted off screen, at 16 bits a pixel to 5
// bits of red and blue and 6 of green, each of which reads back as the
// nearest of its levels below.
const CaptureTolerance& TheCaptureTolerance() {
    Display* display = HostDisplay();
    static const CaptureTolerance tolerance{
        120, 110, 0, display && DefaultDepth(display, DefaultScreen(display)) < 24 ? 8 : 0};
    return tolerance;
}

bool X11Input::Available() {
    int event = 0, error = 0, major = 0, minor = 0;
    return HostDisplay() && XTestQueryExtension(HostDisplay(), &event, &error, &major, &minor);
}

void X11Input::moveTo(int x, int y) {
    XTestFakeMotionEvent(HostDisplay(), -1, kHostLeft + x, kHostTop + y, CurrentTime);
}

void X11Input::button(unsigned int number, bool press) {
    XTestFakeButtonEvent(HostDisplay(), number, press ? True : False, CurrentTime);
}

void X11Input::key(KeySym symbol, bool press) {
    XTestFakeKeyEvent(HostDisplay(), XKeysymToKeycode(HostDisplay(), symbol), press ? True : False,
                      CurrentTime);
}

void X11Input::deliver(CFrame& frame, std::vector<MouseEvent>& events) {
    marker = marker == 393 ? 394 : 393;
    moveTo(7, marker);
    XSync(HostDisplay(), False);
    auto isMarker = [this](const MouseEvent& e) {
        return e.kind == 'm' && e.where.x == 7 && e.where.y == marker;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        frame.idle();
        if (!events.empty() && isMarker(events.back())) {
            events.pop_back();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the input did not arrive: " << Describe(events);
}

struct Pointer::State {
    X11Input input;
};

Pointer::Pointer(void*) : state(new State) {
    EXPECT_TRUE(X11Input::Available()) << "no XTest";
}
Pointer::~Pointer() = default;

void Pointer::moveTo(int x, int y) {
    state->input.moveTo(x, y);
}

void Pointer::press() {
    state->input.button(1, true);
}

void Pointer::release() {
    state->input.button(1, false);
}

void Pointer::deliver(CFrame& frame, std::vector<MouseEvent>& events) {
    state->input.deliver(frame, events);
}

}  // namespace mv::test
