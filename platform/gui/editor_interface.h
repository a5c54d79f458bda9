// What a frame may ask of the editor that holds it.
#pragma once

#include <cstdint>

#include "platform/gui/platform_window.h"

class CFrame;

class VSTGUIEditorInterface {
public:
    virtual ~VSTGUIEditorInterface() = default;
    virtual void doIdleStuff() {}
    // A turn of the frame's own timer: the editor's idle work, and in how
    // many milliseconds it wants the next turn.
    virtual platform::TimerTurn timerIdle() = 0;
    virtual void beginEdit(std::int32_t) {}
    virtual void endEdit(std::int32_t) {}
    CFrame* getFrame() const { return frame; }

protected:
    CFrame* frame = nullptr;  // one reference held while the editor is open
};
