// What the editor needs of the instance it shows: a paint of the picture
// into the context the window system gives, the mouse and key events, and
// the frame timer's turn at each editor idle.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/gui/draw_context.h"
#include "platform/gui/key_code.h"

class CVeSTEditorClient {
public:
    // Paints the picture into context, which lives for this call only.
    virtual void paint(CDrawContext& context, double width, double height) = 0;
    virtual void mouseDown(double x, double y, std::int32_t buttons) = 0;
    virtual void mouseUp(double x, double y, std::int32_t buttons) = 0;
    virtual void mouseMoved(double x, double y, std::int32_t buttons) = 0;
    virtual void keyDown(const CKeyCode& key) = 0;
    virtual void keyUp(const CKeyCode& key) = 0;
    // Called on every editor idle while the editor is open, under the
    // control lock; answers in how many milliseconds the frame timer is due
    // again, -1 while there is none.
    virtual std::int32_t editorIdle() = 0;
    // Holds the instance's control lock for the caller's scope; the second
    // form does not wait, and owns nothing while another thread holds it.
    virtual std::unique_lock<std::recursive_mutex> lockControl() = 0;
    virtual std::unique_lock<std::recursive_mutex> tryLockControl() = 0;

protected:
    ~CVeSTEditorClient() = default;
};
