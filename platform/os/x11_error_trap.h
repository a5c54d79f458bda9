// Catches the X errors of one connection around requests that can fail (a
// window id from elsewhere, a window that may be gone), which Xlib's default
// handler would answer by ending the process. Errors of other connections go
// on to the handler there was, which is put back afterwards. One thread.
#pragma once

#include <X11/Xlib.h>

namespace platform {

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display) : display(display) {
        active() = this;
        previous = XSetErrorHandler(&X11ErrorTrap::record);
    }
    ~X11ErrorTrap() {
        XSync(display, False);
        XSetErrorHandler(previous);
        active() = nullptr;
    }
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Whether a request so far failed (waits for the server's answers).
    bool failed() const {
        XSync(display, False);
        return error;
    }

private:
    static X11ErrorTrap*& active() {
        static thread_local X11ErrorTrap* trap = nullptr;
        return trap;
    }
    static int record(Display* where, XErrorEvent* event) {
        X11ErrorTrap* trap = active();
        if (trap && where == trap->display) {
            trap->error = true;
            return 0;
        }
        return trap && trap->previous ? trap->previous(where, event) : 0;
    }

    Display* display;
    XErrorHandler previous = nullptr;
    bool error = false;
};

}  // namespace platform
