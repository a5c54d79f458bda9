// One thread gives every open X11 window of the process its timer turns: it
// sleeps until a window's connection has events, the earliest turn is due,
// or a window comes or goes. It starts with the first window's timer and
// then stays, parked while no window is paced, for the rest of the process
// (the plug-in module is never unloaded), so that editors opened and closed
// again and again cost no thread, and no memory arena, each time.
//
// It is never torn down: a host may close an editor from an exit handler or
// a static object's destructor, after this module's own statics are gone.
// Turns end when the process begins to exit, before those statics go. A
// fork waits for a turn in progress, and the child starts with no thread,
// free locks and no windows: the parent's are not its to paint. Its first
// window starts a thread of its own.
#pragma once

#include "platform/gui/platform_window.h"

namespace platform {

// What the pacing thread needs of a window.
class PacedWindow {
public:
    // The display connection's descriptor, readable when events wait.
    virtual int connection() const = 0;
    // A turn of the window's timer, on the pacing thread.
    virtual TimerTurn turn() = 0;

protected:
    ~PacedWindow() = default;
};

// Gives the window turns from now on, the first at once; false when the
// thread cannot run (the host's idle then still drives the window).
bool StartPacing(PacedWindow& window);
// No turn of the window comes after this returns: it waits for one in
// progress. Never call it from a turn.
void StopPacing(PacedWindow& window);

}  // namespace platform
