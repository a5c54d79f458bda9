// What a back end supplies for a frame: a child window of the host's window
// that paints double-buffered and reports the mouse, and drawing into
// pixels with no window at all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/draw_context.h"
#include "platform/gui/geometry.h"

namespace platform {

// What a turn of a window's own timer tells the window: whether the work
// could run now (if not, it is tried again shortly), and in how many
// milliseconds it wants its next turn.
struct TimerTurn {
    bool ran = true;
    int nextInMs = 0;
};

// The frame's side of a window.
class WindowClient {
public:
    // The work of a timer turn, on the window's thread (Windows) or on a
    // thread of the window's own (X11), while the timer runs.
    virtual TimerTurn timerTurn() = 0;
    virtual ~WindowClient() = default;
    // Draws the update area into a fresh context of the back buffer.
    virtual void paint(CDrawContext& context, const CRect& updateArea) = 0;
    // A handled press captures the mouse until the release.
    virtual CMouseEventResult mouseDown(CPoint where, std::int32_t buttons) = 0;
    virtual void mouseUp(CPoint where, std::int32_t buttons) = 0;
    virtual void mouseMoved(CPoint where, std::int32_t buttons) = 0;
};

class Window {
public:
    virtual ~Window() = default;  // destroys the window
    // Asks for a paint of an area; the window system delivers it later.
    virtual void invalidate(const CRect& area) = 0;
    // Handles pending window events where the host gives no event loop.
    virtual void idle() = 0;
    // Starts and stops the window's own timer, which gives the client its
    // turns whether or not the host idles the editor. Stopping waits for a
    // turn in progress; the window stops it when it goes.
    virtual void startTimer() = 0;
    virtual void stopTimer() = 0;
    // The system's handle: an HWND, or an X11 Window id.
    virtual void* handle() const = 0;
    // Runs work on the thread the window belongs to, which alone may destroy
    // it, waiting a bounded time; false when that thread did not take the
    // work in time, which then never runs there. A window that any thread
    // may destroy runs it on the calling thread.
    virtual bool runOnOwnThread(const std::function<void()>& work) {
        work();
        return true;
    }
};

// A child window of parent, at its top-left corner; null when parent is not
// a usable window.
std::unique_ptr<Window> CreateChildWindow(void* parent, int width, int height,
                                          WindowClient& client);

// A context that draws into width × height pixels, starting transparent black.
class ImageContext {
public:
    ImageContext(int width, int height) : width(width), height(height) {}
    virtual ~ImageContext() = default;
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;

    virtual CDrawContext& context() = 0;
    // The pixels drawn so far, as straight (not premultiplied) RGBA bytes,
    // row after row, top row first, stride bytes from one row to the next.
    void copyRgba(std::uint8_t* rgba, std::size_t stride);
    // The pixels drawn so far where they lie, read only: premultiplied
    // 0xAARRGGBB words, top row first, stride bytes from one row to the
    // next; good until the next drawing or the context's end.
    struct PixelView {
        const std::uint32_t* first;
        std::size_t stride;
    };
    virtual PixelView pixels() = 0;
    // The same as a new vector of tightly packed rows.
    std::vector<std::uint8_t> rgba() {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
        copyRgba(bytes.data(), static_cast<std::size_t>(width) * 4);
        return bytes;
    }

    const int width;
    const int height;
};

std::unique_ptr<ImageContext> CreateImageContext(int width, int height);

}  // namespace platform
