// The plug-in's editor: a fixed-size window whose one view the effect's gfx
// section draws.
#pragma once

#include <cstdint>

#include "platform/gui/aeffguieditor.h"

class CVeST;

class CVeSTEditor : public AEffGUIEditor {
public:
    CVeSTEditor(CVeST* effect, std::int32_t width, std::int32_t height);

    std::int32_t Width() const { return width; }
    std::int32_t Height() const { return height; }

private:
    CVeST* effect;
    std::int32_t width;
    std::int32_t height;
};
