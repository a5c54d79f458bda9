// A font description: face, size in pixels (em height) and style bits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/reference_counted.h"

enum CTxtFace : std::int32_t {
    kNormalFace = 0,
    kBoldFace = 1,
    kItalicFace = 2,
    kUnderlineFace = 4,
};

class CFontDesc : public CBaseObject {
public:
    CFontDesc(const std::string& name, double size, std::int32_t style)
        : name(name), size(size), style(style) {}

    const std::string& getName() const { return name; }
    double getSize() const { return size; }
    std::int32_t getStyle() const { return style; }
    void setSize(double newSize) { size = newSize; }
    void setStyle(std::int32_t newStyle) { style = newStyle; }

private:
    std::string name;
    double size;
    std::int32_t style;
};
