// A top-level X11 window that plays the host's window for an editor, on the
// test's own display connection, with what the tests read back from the
// editor's child window.
#pragma once

// Xlib's macros (None, Bool, Status...) clash with other headers: include
// this one last.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

namespace mv::test {

class X11HostWindow {
public:
    static constexpr int kLeft = 100;
    static constexpr int kTop = 100;

    // A mapped window of that size at (kLeft, kTop) of the screen; check
    // ok() (there is no window without a display).
    X11HostWindow(int width, int height) : display(Connection()) {
        if (!display) {
            return;
        }
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;  // placed where asked, with or without a manager
        attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
        attributes.event_mask = StructureNotifyMask;
        window = XCreateWindow(display, DefaultRootWindow(display), kLeft, kTop,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        XMapWindow(display, window);
        XEvent event;
        do {
            XWindowEvent(display, window, StructureNotifyMask, &event);
        } while (event.type != MapNotify);
    }
    ~X11HostWindow() {
        if (display && window) {
            XDestroyWindow(display, window);
            XSync(display, False);
        }
    }
    X11HostWindow(const X11HostWindow&) = delete;
    X11HostWindow& operator=(const X11HostWindow&) = delete;

    bool ok() const { return display && window; }
    Display* connection() const { return display; }
    Window id() const { return window; }
    void* handle() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)); }

    // Destroys the window now, as a host may before it closes the editor.
    void destroy() {
        XDestroyWindow(display, window);
        XSync(display, False);
        window = 0;
    }

    std::vector<Window> children() const {
        XSync(display, False);
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int count = 0;
        std::vector<Window> result;
        if (XQueryTree(display, window, &root, &parent, &list, &count)) {
            result.assign(list, list + count);
        }
        if (list) {
            XFree(list);
        }
        return result;
    }

    struct Geometry {
        int x = -1, y = -1;
        unsigned width = 0, height = 0;
    };
    Geometry geometry(Window child) const {
        Geometry g;
        Window root = 0;
        unsigned border = 0, depth = 0;
        XGetGeometry(display, child, &root, &g.x, &g.y, &g.width, &g.height, &border, &depth);
        return g;
    }

    // The pixels of an area of a window as 0xRRGGBB (24-bit TrueColor).
    std::vector<std::uint32_t> capture(Window child, int x, int y, int width, int height) const {
        XSync(display, False);
        std::vector<std::uint32_t> pixels;
        XImage* image = XGetImage(display, child, x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (!image) {
            return pixels;
        }
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row)) &
                                 0xFFFFFFu);
            }
        }
        XDestroyImage(image);
        return pixels;
    }
    std::uint32_t pixel(Window child, int x, int y) const {
        std::vector<std::uint32_t> one = capture(child, x, y, 1, 1);
        return one.empty() ? 0xDEADBEEFu : one[0];
    }

    // Paints over a window with the test's own drawing, so that a paint of
    // the editor's shows as the pixels coming back.
    void fillWhite(Window child) const {
        GC gc = XCreateGC(display, child, 0, nullptr);
        XSetForeground(display, gc, WhitePixel(display, DefaultScreen(display)));
        XFillRectangle(display, child, gc, 0, 0, 4096, 4096);
        XFreeGC(display, gc);
        XSync(display, False);
    }

private:
    // One connection for the whole run, as a host has. It also keeps the X
    // server from resetting (and refusing connections for a moment) each
    // time a test has closed all of its own.
    static Display* Connection() {
        static Display* shared = XOpenDisplay(nullptr);
        return shared;
    }

    Display* display;
    Window window = 0;
};

}  // namespace mv::test
