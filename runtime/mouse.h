// The mouse state the editor's view feeds, and the rate of timed redraws.
#pragma once

#include "runtime/graphics.h"

class CRunelMouse : public CRunelGraphics {
public:
    double FrameRate = 0.0;  // timed redraws per second; 0 means none
    double MouseButtons = 0.0;
    double MouseX = 0.0;
    double MouseY = 0.0;

    // The frame's copy of the mouse state.
    double GfxMouseButtons = 0.0;
    double GfxMouseX = 0.0;
    double GfxMouseY = 0.0;

    // The steps that start every frame of the gfx section: the surface size
    // from the editor, the frame's copy of the mouse state, then the clear.
    void BeginFrame();

    // View button bits: 2 left, 4 middle, 8 right, 16 shift, 32 control, 64 alt.
    void MouseDown(double x, double y, int viewButtons);
    void MouseUp(double x, double y);
    void MouseMoved(double x, double y);

    static double ScriptButtons(int viewButtons);

private:
    void KeepFrameRateUp();
};
