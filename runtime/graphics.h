// Images by slot and the pen of the drawing operations.
#pragma once

#include <cstdint>
#include <map>

#include "runtime/fonts.h"

struct TRunelImage {
    void* handle = nullptr;  // bitmap handle; null until a load was tried
    double width = 0.0;
    double height = 0.0;
};

class CRunelGraphics : public CRunelFonts {
public:
    std::map<std::int32_t, TRunelImage> ImageTable;
    double PenX = 0.0;
    double PenY = 0.0;
};
