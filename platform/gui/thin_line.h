// One-pixel antialiased lines written straight into premultiplied 32-bit
// pixels, the words both back ends draw into (a cairo ARGB32 image surface,
// a GDI+ PARGB bitmap). A library's stroke costs about a microsecond per
// call before it covers a pixel, and the editor draws a few hundred short
// lines a frame; this draws what cairo's antialiased stroke of width 1 with
// square caps and the OVER operator draws, every channel within 10 levels.
#pragma once

#include <cstdint>

#include "platform/gui/geometry.h"
#include "platform/gui/pixel_blend.h"

namespace platform {

class ThinLineRaster {
public:
    // Blends colour over the pixels inside clip that the line from `from` to
    // `to` covers: a rectangle 1 pixel wide around the segment, reaching
    // half a pixel beyond each end. Each pixel takes the share of its area
    // the rectangle covers. False, with nothing drawn, where cairo's own
    // stroke must draw: a line of no length, whose square cap has no
    // direction, a slanted line more than half opaque (one within 2^-20
    // pixels of level or upright counts as level or upright), and a line
    // with an end 2^24 pixels or more from the origin.
    bool draw(PixelRows pixels, const PixelBox& clip, CPoint from, CPoint to, CColor color);

private:
    // Level and upright lines: a box whose pixels each take their overlap
    // with it across times their overlap down.
    void fillBox(PixelRows pixels, const PixelBox& clip, CPoint topLeft, CPoint bottomRight);
    // Slanted lines: each row (or, for a line more level than upright, each
    // column) of pixels takes the area of the rectangle's part in it.
    void fillSlanted(PixelRows pixels, const PixelBox& clip, CPoint from, CPoint to);
    // Sets the premultiplied source that the blends lay over the pixels.
    void setColor(CColor color);

    Cover coverAt(std::uint32_t coverage) const;

    CColor color{0, 0, 0, 0};
    std::uint64_t source = 0;  // color, premultiplied, in four 16-bit lanes
};

}  // namespace platform
