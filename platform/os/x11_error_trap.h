// Catches the X errors of one connection around requests that can fail (a
// window id from elsewhere, a window that may be gone), which Xlib's default
// handler would answer by ending the process. Errors of other connections go
// on to the handler there was, which is put back afterwards. The handler is
// the whole process's and editors are driven from more than one thread, so
// one trap at a time is set.
//
// A trap ends by waiting for the server's answers to its requests, so that
// their errors reach it, unless it is told to leave them: they then reach
// the next trap set on the connection, and every call that reads the
// connection (events, replies, a sync) must be made under one.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <mutex>

namespace platform {

enum class X11Answers { kAwaited, kLeftToTheNextTrap };

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display, X11Answers answers = X11Answers::kAwaited)
        : held(Setting()), display(display), answers(answers) {
        previous = XSetErrorHandler(&X11ErrorTrap::record);
        active() = this;
    }
    ~X11ErrorTrap() {
        if (answers == X11Answers::kAwaited) {
            XSync(display, False);
        } else {
            XFlush(display);
        }
        active() = nullptr;
        XSetErrorHandler(previous);
    }
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Whether a request so far failed (waits for the server's answers).
    bool failed() const {
        XSync(display, False);
        return error;
    }

private:
    static std::recursive_mutex& Setting() {
        static std::recursive_mutex setting;
        return setting;
    }
    // Read by whichever thread an error reaches.
    static std::atomic<X11ErrorTrap*>& active() {
        static std::atomic<X11ErrorTrap*> trap{nullptr};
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

    std::lock_guard<std::recursive_mutex> held;
    Display* display;
    X11Answers answers;
    XErrorHandler previous = nullptr;
    bool error = false;
};

}  // namespace platform
