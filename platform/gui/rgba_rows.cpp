#include "platform/gui/rgba_rows.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/platform_window.h"

namespace platform {

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "RGBA bytes are written as words");

// Four pixels in one vector register (SSE2 on x86-64). gcc at -O2, as the
// plug-in is built, leaves a loop of single words unvectorised.
using FourWords = std::uint32_t __attribute__((vector_size(16)));

// Premultiplied 0xAARRGGBB words as the words of RGBA bytes.
template <typename Words>
Words Reordered(Words pixels) {
    return (pixels & 0xFF00FF00u) | (pixels >> 16 & 0xFFu) | (pixels & 0xFFu) << 16;
}

// Copies a row of premultiplied pixels as RGBA bytes, unchanged but for
// their order, and answers whether every pixel is opaque and so already
// straight (the usual case). No branch on a pixel.
bool CopyReordered(const std::uint8_t* row, int width, std::uint8_t* out) {
    FourWords fourAlphas = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        FourWords pixels;
        std::memcpy(&pixels, row + static_cast<std::size_t>(x) * 4, sizeof pixels);
        fourAlphas &= pixels;
        FourWords rgba = Reordered(pixels);
        std::memcpy(out + static_cast<std::size_t>(x) * 4, &rgba, sizeof rgba);
    }
    std::uint32_t alphas = fourAlphas[0] & fourAlphas[1] & fourAlphas[2] & fourAlphas[3];
    for (; x < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, row + static_cast<std::size_t>(x) * 4, sizeof pixel);
        alphas &= pixel;
        std::uint32_t rgba = Reordered(pixel);
        std::memcpy(out + static_cast<std::size_t>(x) * 4, &rgba, sizeof rgba);
    }
    return alphas == 0xFF000000u;
}

// Straightens the pixels of a row copied by CopyReordered that are not
// opaque; transparent ones become transparent black.
void StraightenRow(std::uint8_t* out, int width) {
    for (int x = 0; x < width; ++x, out += 4) {
        std::uint32_t alpha = out[3];
        if (alpha == 255) {
            continue;
        }
        for (int channel = 0; channel < 3; ++channel) {
            out[channel] = alpha ? Unpremultiply(out[channel], alpha) : std::uint8_t{0};
        }
    }
}

}  // namespace

std::uint8_t Unpremultiply(std::uint32_t channel, std::uint32_t alpha) {
    return static_cast<std::uint8_t>(
        std::min<std::uint32_t>((channel * 255 + alpha / 2) / alpha, 255));
}

CColor StraightColor(std::uint32_t pixel) {
    std::uint32_t alpha = pixel >> 24;
    if (alpha == 0) {
        return CColor{0, 0, 0, 0};
    }
    return CColor{Unpremultiply((pixel >> 16) & 0xFF, alpha),
                  Unpremultiply((pixel >> 8) & 0xFF, alpha), Unpremultiply(pixel & 0xFF, alpha),
                  static_cast<std::uint8_t>(alpha)};
}

void CopyStraightRgba(const std::uint8_t* pixels, std::size_t sourceStride, int width, int height,
                      std::uint8_t* rgba, std::size_t stride) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * sourceStride;
        std::uint8_t* out = rgba + static_cast<std::size_t>(y) * stride;
        if (!CopyReordered(row, width, out)) {
            StraightenRow(out, width);
        }
    }
}

void ImageContext::copyRgba(std::uint8_t* rgba, std::size_t stride) {
    const PixelView view = pixels();
    CopyStraightRgba(reinterpret_cast<const std::uint8_t*>(view.first), view.stride, width, height,
                     rgba, stride);
}

}  // namespace platform
