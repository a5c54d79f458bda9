// The script's fonts: one record per slot, the height of a text line, and
// the font selection of a frame.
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
    double FontSlot = 0.0;  // slot of the last SetFont

    // Registers the font of a slot and selects it for drawing: the face is
    // the string-table entry of faceKey, flagCode a multi-character constant
    // of the letters b, i and u. Answers 1.
    double SetFont(double slot, double faceKey, double size, double flagCode);

    static std::int32_t FontFlags(double flagCode);
};
