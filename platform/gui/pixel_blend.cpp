#include "platform/gui/pixel_blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// A source pixel scaled by alpha, as a cover.
Cover ImageCover(std::uint32_t pixel, std::uint8_t alpha) {
    std::uint64_t lanes = Spread(pixel);
    return CoverOf(alpha == 255 ? lanes : Scale(lanes, alpha));
}

// Lays two source pixels, each scaled by alpha / 255 first, over two
// pixels, all eight channels at once: as LayPair with each source's cover,
// without spreading the sources into lanes one channel at a time.
[[gnu::always_inline]] inline void LayImagePair(std::uint32_t* pixels, const std::uint32_t* source,
                                                std::uint8_t alpha) {
    TwoPixelBytes sourceBytes;
    TwoPixelBytes bytes;
    std::memcpy(&sourceBytes, source, sizeof sourceBytes);
    std::memcpy(&bytes, pixels, sizeof bytes);
    TwoPixels color = __builtin_convertvector(sourceBytes, TwoPixels);
    if (alpha != 255) {
        color = ScaledLanes(color, TwoPixels{} + alpha);
    }
    bytes = __builtin_convertvector(LaidOver(__builtin_convertvector(bytes, TwoPixels), color),
                                    TwoPixelBytes);
    std::memcpy(pixels, &bytes, sizeof bytes);
}

void BlendImageRow(std::uint32_t* pixels, const std::uint32_t* source, int count,
                   std::uint8_t alpha) {
    int i = 0;
    for (; i + 1 < count; i += 2) {
        std::uint32_t first = source[i];
        std::uint32_t second = source[i + 1];
        if ((first | second) == 0) {
            continue;  // transparent: nothing to lay
        }
        if (alpha == 255 && (first & second) >> 24 == 0xFF) {
            pixels[i] = first;  // opaque: nothing beneath shows
            pixels[i + 1] = second;
            continue;
        }
        LayImagePair(pixels + i, source + i, alpha);
    }
    if (i < count && source[i] != 0) {
        LayOne(pixels[i], ImageCover(source[i], alpha));
    }
}

}  // namespace

PixelBox Intersection(const PixelBox& box, const PixelBox& clip) {
    return PixelBox{std::max(box.left, clip.left), std::max(box.top, clip.top),
                    std::min(box.right, clip.right), std::min(box.bottom, clip.bottom)};
}

PixelBox PixelsNear(const CRect& area, double margin, const PixelBox& box) {
    const double left = std::floor(area.left - margin);
    const double top = std::floor(area.top - margin);
    const double right = std::ceil(area.right + margin);
    const double bottom = std::ceil(area.bottom + margin);
    if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom)) {
        return box;
    }
    auto within = [](double value, int low, int high) {
        return static_cast<int>(
            std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
    };
    return PixelBox{within(left, box.left, box.right), within(top, box.top, box.bottom),
                    within(right, box.left, box.right), within(bottom, box.top, box.bottom)};
}

void LayRun(std::uint32_t* pixels, int count, const Cover& cover) {
    if (cover.keep == 0) {
        FillPixels(pixels, static_cast<std::size_t>(count),
                   Packed(cover.color));  // opaque: leaves nothing beneath
        return;
    }
    int i = 0;
    for (; i + 1 < count; i += 2) LayPair(pixels + i, cover, cover);
    if (i < count) LayOne(pixels[i], cover);
}

void FillPixels(std::uint32_t* pixels, std::size_t count, std::uint32_t value) {
    using FourWords = std::uint32_t __attribute__((vector_size(16)));
    const FourWords four = {value, value, value, value};
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) std::memcpy(pixels + i, &four, sizeof four);
    for (; i < count; ++i) pixels[i] = value;
}

std::uint32_t PremultipliedPixel(CColor color) {
    auto premultiplied = [alpha = color.alpha](std::uint8_t channel) {
        double value = channel / 255.0 * (alpha / 255.0);
        return static_cast<std::uint32_t>(value * 65535.0 + 0.5) >> 8;
    };
    return static_cast<std::uint32_t>(color.alpha) << 24 | premultiplied(color.red) << 16 |
           premultiplied(color.green) << 8 | premultiplied(color.blue);
}

void BlendSolid(PixelRows pixels, const PixelBox& box, std::uint32_t premultiplied) {
    if (premultiplied == 0 || box.isEmpty()) {
        return;
    }
    const Cover cover = CoverOf(Spread(premultiplied));
    for (int y = box.top; y < box.bottom; ++y) {
        LayRun(pixels.row(y) + box.left, box.right - box.left, cover);
    }
}

void BlendImage(PixelRows pixels, const PixelBox& box, const std::uint32_t* source,
                int sourceStride, std::uint8_t alpha) {
    if (alpha == 0 || box.isEmpty()) {
        return;
    }
    for (int y = box.top; y < box.bottom; ++y) {
        BlendImageRow(pixels.row(y) + box.left, source, box.right - box.left, alpha);
        source += sourceStride;
    }
}

}  // namespace platform
