// Decoded pixels, as the back end's image decoding hands them to a bitmap.
#pragma once

#include <cstdint>
#include <vector>

// Pixels as the back ends draw them: row after row, top row first, each a
// native-endian 0xAARRGGBB word with premultiplied colour.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
