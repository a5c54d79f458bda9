// Premultiplied 0xAARRGGBB pixels, the words both back ends draw into, handed
// out as straight RGBA bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gui/geometry.h"

namespace platform {

// A channel of a premultiplied pixel as straight colour (alpha above 0).
std::uint8_t Unpremultiply(std::uint32_t channel, std::uint32_t alpha);

// A premultiplied pixel as straight colour; a transparent one is transparent black.
CColor StraightColor(std::uint32_t pixel);

// Copies height rows of width pixels, sourceStride bytes apart, into rows of
// RGBA bytes stride bytes apart; nothing between the rows is written.
// Transparent pixels become transparent black.
void CopyStraightRgba(const std::uint8_t* pixels, std::size_t sourceStride, int width, int height,
                      std::uint8_t* rgba, std::size_t stride);

}  // namespace platform
