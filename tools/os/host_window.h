// What a host needs of the window system to show a plug-in's editor: a
// top-level window of its own for the editor to open in, the handling of
// the window system's events, and the pixels a window shows, read back.
// Used by our own host and its tests, not by the plug-in.
//
// A window is named by its handle as effEditOpen takes it: the X11 Window id
// on Linux, the HWND on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mv::host {

// Pixels of a window as 0x00RRGGBB words, top row first.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Where a window's inside lies in its parent's inside, and its size.
struct WindowPlace {
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
};

class HostWindow {
public:
    // A shown top-level window whose inside is width × height, placed at
    // (left, top) of the screen. Without a window system to talk to (no X
    // display) there is none: check ok().
    HostWindow(int left, int top, int width, int height);
    ~HostWindow();  // destroys the window with its children
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool ok() const { return handle_ != nullptr; }
    // The window as handed to effEditOpen.
    void* handle() const { return handle_; }
    // The windows opened in it, bottom of the stack first.
    std::vector<void*> children() const;
    // Destroys the window now, as a host may before it closes the editor.
    void destroy();
    // Hides the window with what it holds, or shows it again, as a host
    // hides an editor it keeps open.
    void setShown(bool shown);

private:
    void* handle_ = nullptr;
};

// Handles the window system's events for this thread's windows for about
// that long, sleeping until each comes; with 0, only those waiting now. On
// Windows this is the message loop that delivers an editor's paints and
// input. An X11 editor reads its own connection in effEditIdle, so here it
// only empties the host's queue.
void PumpEvents(int milliseconds = 0);

// The place of a window in its parent; x -1 when there is no such window.
WindowPlace PlaceOf(void* window);

// Where captured pixels come from. On X11 both read back what the window
// shows.
enum class CaptureFrom {
    Paint,   // Windows: the window paints into a bitmap (WM_PRINTCLIENT)
    Screen,  // Windows: what the window's device context shows
};

// The pixels of a window's inside, or of an area of it; empty when the
// window is gone or the area is not inside it.
WindowPixels CaptureWindow(void* window, CaptureFrom from = CaptureFrom::Paint);
WindowPixels CaptureArea(void* window, int x, int y, int width, int height,
                         CaptureFrom from = CaptureFrom::Paint);

}  // namespace mv::host
