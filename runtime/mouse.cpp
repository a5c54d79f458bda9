#include "runtime/mouse.h"

#include <algorithm>
#include <cstdint>

#include "shell/editor_services.h"

double CRunelMouse::ScriptButtons(int viewButtons) {
    struct Mapping {
        int viewBit;
        int scriptValue;
    };
    static constexpr Mapping kMappings[] = {
        {2, 1},    // left button
        {8, 2},    // right button
        {32, 4},   // control
        {16, 8},   // shift
        {64, 16},  // alt
        {4, 64},   // middle button
    };
    int buttons = 0;
    for (const Mapping& mapping : kMappings) {
        if (viewButtons & mapping.viewBit) {
            buttons += mapping.scriptValue;
        }
    }
    return buttons;
}

void CRunelMouse::KeepFrameRateUp() {
    FrameRate = std::max(30.0, FrameRate);
}

void CRunelMouse::MouseDown(double x, double y, int viewButtons) {
    MouseX = x;
    MouseY = y;
    MouseButtons = ScriptButtons(viewButtons);
    KeepFrameRateUp();
}

void CRunelMouse::MouseUp(double x, double y) {
    MouseX = x;
    MouseY = y;
    MouseButtons = 0;
    KeepFrameRateUp();
}

void CRunelMouse::MouseMoved(double x, double y) {
    MouseX = x;
    MouseY = y;
    KeepFrameRateUp();
}

void CRunelMouse::BeginFrame() {
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (VeSTGetEditorSize(HostEffect, &width, &height)) {
        SurfaceWidth = Sanitize(width);
        SurfaceHeight = Sanitize(height);
    }
    GfxMouseButtons = Sanitize(MouseButtons);
    GfxMouseX = Sanitize(MouseX);
    GfxMouseY = Sanitize(MouseY);
    ClearSurface();
}
