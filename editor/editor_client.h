// What the editor needs of the instance it shows: a paint of the picture
// into the context the window system gives, the mouse and key events, and
// the frame timer's turn at each editor idle.
#pragma once

#include <cstdint>

#include "platform/gui/draw_context.h"
#include "platform/vst/vst_abi.h"

class CVeSTEditorClient {
public:
    // Paints the picture into context, which lives for this call only.
    virtual void paint(CDrawContext& context, double width, double height) = 0;
    virtual void mouseDown(double x, double y, std::int32_t buttons) = 0;
    virtual void mouseUp(double x, double y, std::int32_t buttons) = 0;
    virtual void mouseMoved(double x, double y, std::int32_t buttons) = 0;
    virtual void keyDown(const VstKeyCode& key) = 0;
    virtual void keyUp(const VstKeyCode& key) = 0;
    // Called on every editor idle while the editor is open.
    virtual void editorIdle() = 0;

protected:
    ~CVeSTEditorClient() = default;
};
