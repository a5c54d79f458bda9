// The script's fonts: one record per slot, and the height of a text line.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "runtime/files.h"

struct TRunelFont {
    std::string face;
    double size = 0.0;       // the size handed to the platform; 0 when invalid
    std::int32_t flags = 0;  // 1 bold, 2 italic, 4 underline
};

class CRunelFonts : public CRunelFiles {
public:
    std::map<std::int32_t, TRunelFont> FontTable;
    double TextHeight = 0.0;
};
