#include "tools/os/host_window.h"

#include "tools/os/host_window_x11.h"

#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <thread>

namespace mv::host {

namespace {

// One colour channel of a pixel as 8 bits, from the visual's mask.
std::uint32_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const unsigned long top = mask >> shift;
    return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255u / top);
}

// The host's own error trap around requests on windows that may be gone
// (the plug-in's, or the host's own destroyed), which Xlib's default
// handler would answer by ending the process: set and put back on the
// host's thread, as a toolkit's trap is.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display(display) {
        XSync(display, False);
        failed_ = false;
        previous = XSetErrorHandler(&Record);
    }
    ~ErrorTrap() {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Whether a request so far failed (waits for the server's answers).
    bool failed() const {
        XSync(display, False);
        return failed_;
    }

private:
    static int Record(Display*, XErrorEvent*) {
        failed_ = true;
        return 0;
    }

    static inline bool failed_ = false;  // the host's thread's, as the trap is
    Display* display;
    XErrorHandler previous;
};

}  // namespace

Display* HostDisplay() {
    // Kept open to the end: it also keeps the X server from resetting (and
    // refusing connections for a moment) each time a plug-in closes its own.
    static Display* const display = XOpenDisplay(nullptr);
    return display;
}

HostWindow::HostWindow(int left, int top, int width, int height) {
    Display* const display = HostDisplay();
    if (display == nullptr) return;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;  // placed where asked, with or without a manager
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    attributes.event_mask = StructureNotifyMask;
    const Window window =
        XCreateWindow(display, DefaultRootWindow(display), left, top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XMapWindow(display, window);
    XEvent event;
    do {
        XWindowEvent(display, window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    handle_ = WindowHandle(window);
}

HostWindow::~HostWindow() {
    destroy();
}

void HostWindow::destroy() {
    if (handle_ == nullptr) return;
    Display* const display = HostDisplay();
    {
        ErrorTrap trap(display);
        XDestroyWindow(display, WindowId(handle_));
    }
    handle_ = nullptr;
}

void HostWindow::setShown(bool shown) {
    if (handle_ == nullptr) return;
    Display* const display = HostDisplay();
    if (shown) {
        XMapWindow(display, WindowId(handle_));
    } else {
        XUnmapWindow(display, WindowId(handle_));
    }
    XFlush(display);
}

std::vector<void*> HostWindow::children() const {
    std::vector<void*> found;
    if (handle_ == nullptr) return found;
    Display* const display = HostDisplay();
    ErrorTrap trap(display);  // and the plug-in's connection may have just made one
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, WindowId(handle_), &root, &parent, &list, &count)) {
        for (unsigned int i = 0; i < count; ++i) found.push_back(WindowHandle(list[i]));
    }
    if (list != nullptr) XFree(list);
    return found;
}

void PumpEvents(int milliseconds) {
    Display* const display = HostDisplay();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        while (display != nullptr && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        if (display == nullptr) {
            std::this_thread::sleep_for(left);
        } else {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left.count()));
        }
    }
}

WindowPlace PlaceOf(void* window) {
    WindowPlace place;
    Display* const display = HostDisplay();
    if (display == nullptr) return place;
    ErrorTrap trap(display);
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, WindowId(window), &root, &x, &y, &width, &height, &border, &depth) &&
        !trap.failed()) {
        place = WindowPlace{x, y, static_cast<int>(width), static_cast<int>(height)};
    }
    return place;
}

WindowPixels CaptureWindow(void* window, CaptureFrom from) {
    const WindowPlace place = PlaceOf(window);
    return CaptureArea(window, 0, 0, place.width, place.height, from);
}

WindowPixels CaptureArea(void* window, int x, int y, int width, int height, CaptureFrom) {
    WindowPixels captured;
    Display* const display = HostDisplay();
    if (display == nullptr || width <= 0 || height <= 0) return captured;
    ErrorTrap trap(display);
    XImage* const image = XGetImage(display, WindowId(window), x, y, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return captured;
    captured.width = width;
    captured.height = height;
    captured.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            captured.pixels.push_back(Channel(pixel, image->red_mask) << 16 |
                                      Channel(pixel, image->green_mask) << 8 |
                                      Channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return captured;
}

}  // namespace mv::host
