// Premultiplied OVER written straight into 32-bit pixels, rounded as pixman
// rounds: solid colours, images at a constant alpha and the covered pixels
// of the thin lines. Both back ends' pixels are these words, so what either
// writes itself comes out as cairo draws it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/gui/geometry.h"

namespace platform {

// Premultiplied 0xAARRGGBB words, native endian, stride in words.
struct PixelRows {
    std::uint32_t* data = nullptr;
    int stride = 0;

    std::uint32_t* row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * stride; }
};

// Whole pixels: left and top in, right and bottom out.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool isEmpty() const { return right <= left || bottom <= top; }
};

// The part of box inside clip (empty when they do not meet).
PixelBox Intersection(const PixelBox& box, const PixelBox& clip);

// The pixels within margin of area, within box; all of box where area is
// not a number.
PixelBox PixelsNear(const CRect& area, double margin, const PixelBox& box);

// A premultiplied source in four 16-bit lanes, each channel in the place of
// its byte, and the share of the pixel beneath that it leaves (of 255) in
// each lane.
struct Cover {
    std::uint64_t color;
    std::uint64_t keep;
};

inline constexpr std::uint64_t kLanes = 0x00FF00FF00FF00FF;
inline constexpr std::uint64_t kEachLane = 0x0001000100010001;

// A pixel's four channels in 16-bit lanes.
inline std::uint64_t Spread(std::uint32_t pixel) {
    std::uint64_t lanes = 0;
    for (int channel = 0; channel < 4; ++channel) {
        lanes |= static_cast<std::uint64_t>(pixel >> 8 * channel & 0xFF) << 16 * channel;
    }
    return lanes;
}

// The pixel of four 16-bit lanes, each at most 255.
inline std::uint32_t Packed(std::uint64_t lanes) {
    std::uint32_t pixel = 0;
    for (int channel = 0; channel < 4; ++channel) {
        pixel |= static_cast<std::uint32_t>(lanes >> 16 * channel & 0xFF) << 8 * channel;
    }
    return pixel;
}

// Each lane times a / 255, rounded as pixman rounds.
inline std::uint64_t Scale(std::uint64_t lanes, std::uint32_t a) {
    std::uint64_t t = lanes * a + 0x0080008000800080;
    return (((t >> 8) & kLanes) + t) >> 8 & kLanes;
}

// A premultiplied source in lanes, with what it leaves of the pixel beneath.
inline Cover CoverOf(std::uint64_t color) {
    return Cover{color, (255 - (color >> 48)) * kEachLane};
}

// The source at no coverage: the pixel as it is.
inline constexpr Cover kNoCover{0, 255 * kEachLane};

// Two pixels' channels, a 16-bit lane each, in the order of their bytes.
using TwoPixels = std::uint16_t __attribute__((vector_size(16)));
using TwoPixelBytes = std::uint8_t __attribute__((vector_size(8)));

// Each lane of a times the same lane of b / 255, rounded as Scale rounds;
// both at most 255.
[[gnu::always_inline]] inline TwoPixels ScaledLanes(TwoPixels a, TwoPixels b) {
    TwoPixels t = a * b + 0x80;
    return (t + (t >> 8)) >> 8;
}

// Two premultiplied sources laid over two pixels, in lanes: each pixel
// keeps what its source's alpha leaves. A premultiplied source over a pixel
// stays within 255 in every channel, so the sums need no clamp.
[[gnu::always_inline]] inline TwoPixels LaidOver(TwoPixels pixels, TwoPixels color) {
    const TwoPixels alphas = __builtin_shufflevector(color, color, 3, 3, 3, 3, 7, 7, 7, 7);
    return color + ScaledLanes(pixels, 255 - alphas);
}

// Lays each of two covers over its pixel, both at once in the lanes of one
// vector.
[[gnu::always_inline]] inline void LayPair(std::uint32_t* pixels, const Cover& first,
                                           const Cover& second) {
    TwoPixelBytes bytes;
    std::memcpy(&bytes, pixels, sizeof bytes);
    const std::uint64_t colors[2] = {first.color, second.color};
    const std::uint64_t keeps[2] = {first.keep, second.keep};
    TwoPixels color;
    TwoPixels keep;
    std::memcpy(&color, colors, sizeof color);
    std::memcpy(&keep, keeps, sizeof keep);
    bytes = __builtin_convertvector(
        color + ScaledLanes(__builtin_convertvector(bytes, TwoPixels), keep), TwoPixelBytes);
    std::memcpy(pixels, &bytes, sizeof bytes);
}

inline void LayOne(std::uint32_t& pixel, const Cover& cover) {
    std::uint32_t pair[2] = {pixel, 0};
    LayPair(pair, cover, kNoCover);
    pixel = pair[0];
}

// Lays one cover over a run of pixels.
void LayRun(std::uint32_t* pixels, int count, const Cover& cover);

// Sets a run of pixels to one value, four at a time: gcc at -O2, as the
// plug-in is built, leaves std::fill of words a loop of single stores.
void FillPixels(std::uint32_t* pixels, std::size_t count, std::uint32_t value);

// A straight colour premultiplied as cairo hands a solid colour to pixman:
// each channel through 16 bits, then cut to 8.
std::uint32_t PremultipliedPixel(CColor color);

// Lays a premultiplied pixel over every pixel of box.
void BlendSolid(PixelRows pixels, const PixelBox& box, std::uint32_t premultiplied);

// Lays premultiplied source pixels, each scaled by alpha / 255 first, over
// the pixels of box: the source's first row at box.top, its first pixel at
// box.left, rows sourceStride words apart.
void BlendImage(PixelRows pixels, const PixelBox& box, const std::uint32_t* source,
                int sourceStride, std::uint8_t alpha);

}  // namespace platform
