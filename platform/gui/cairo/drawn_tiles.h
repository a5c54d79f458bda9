// What a kept surface holds between its paints: one pixel value everywhere
// except in the tiles (8 × 8 pixels) drawn in since it was filled with that
// value. A window's frame starts by filling the whole surface with one
// colour, and then draws over a small part of it; where the surface already
// holds that colour, the fill need only write the tiles the last frame drew
// in, which spares writing (and pulling into the caches) most of the
// surface's pixels each frame.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gui/pixel_blend.h"

namespace platform {

class DrawnTiles {
public:
    // Nothing known of the surface's pixels yet.
    DrawnTiles(int width, int height);

    // Pixels of box are about to be written by other means than fill.
    void markDrawn(const PixelBox& box);

    // Sets every pixel of box (within the surface) to value.
    void fill(PixelRows pixels, PixelBox box, std::uint32_t value);

private:
    static constexpr int kTile = 8;

    // The tiles that hold pixels of box: left and top in, right and bottom
    // out.
    PixelBox tilesOf(const PixelBox& box) const;
    // Writes value into the pixels of box within the marked tiles of its
    // tile rows, and unmarks the tiles that box covers whole.
    void fillMarked(PixelRows pixels, const PixelBox& box, std::uint32_t value);

    PixelBox surface;
    int tilesWide;
    int tilesHigh;
    bool known = false;  // the pixels outside the marked tiles are all blank
    std::uint32_t blank = 0;
    std::vector<std::uint8_t> marked;  // row after row of tiles
};

}  // namespace platform
