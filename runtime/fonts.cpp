#include "runtime/fonts.h"

#include <algorithm>
#include <cmath>

#include "gfx/draw_bridge.h"

namespace {

struct FontSize {
    double platformSize;  // f, handed to the platform when finite
    double textHeight;
};

// The platform's font size and the script's line height for a SetFont size.
FontSize SizesFor(double size) {
    if (size == 0 || std::isnan(size)) {
        return {16, 16 / 0.85};
    }
    if (size > 0) {
        return {std::max(size * 0.85, 1.0), Sanitize((size * 0.85) / 0.85)};
    }
    if (std::isinf(size)) {
        return {1, 0};
    }
    return {std::max(-size, 1.0), Sanitize(-size / 0.85)};
}

}  // namespace

std::int32_t CRunelFonts::FontFlags(double flagCode) {
    auto code = static_cast<std::uint32_t>(ToInt(flagCode));
    std::int32_t flags = 0;
    auto hasLetter = [code](char letter) {
        for (int shift = 0; shift < 32; shift += 8) {
            if (((code >> shift) & 0xFF) == static_cast<std::uint32_t>(letter)) {
                return true;
            }
        }
        return false;
    };
    if (hasLetter('b')) flags += 1;
    if (hasLetter('i')) flags += 2;
    if (hasLetter('u')) flags += 4;
    return flags;
}

double CRunelFonts::SetFont(double slot, double faceKey, double size, double flagCode) {
    FontSlot = Sanitize(slot);
    FontSize sizes = SizesFor(size);
    TextHeight = sizes.textHeight;
    TRunelFont& font = FontTable[ToInt(slot)];
    font.face = StringAt(faceKey);
    bool valid = std::isfinite(sizes.platformSize);
    font.size = valid ? sizes.platformSize : 0;
    std::int32_t pixels = valid ? ToInt(sizes.platformSize) : 0;
    font.flags = FontFlags(flagCode);
    if (!VeSTSelectFont(HostEffect, font.face.c_str(), pixels, font.flags)) {
        VeSTSelectFont(HostEffect, "verdana", pixels, font.flags);
    }
    return 1;
}
