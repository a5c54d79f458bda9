// Off-screen drawing: a cairo ARGB32 image surface, handed back as straight
// RGBA bytes. The surface is kept for the next one of its size, so that a
// render every frame does not make and fault in fresh pages every time.
#include <cairo.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/gui/cairo/cairo_draw_context.h"
#include "platform/gui/platform_window.h"

namespace platform {

namespace {

std::mutex poolMutex;
cairo_surface_t* pooled = nullptr;  // idle, ready for the next context

// A surface of that size, cleared to transparent black; null if none can be made.
cairo_surface_t* TakeSurface(int width, int height) {
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        if (pooled && cairo_image_surface_get_width(pooled) == width &&
            cairo_image_surface_get_height(pooled) == height) {
            cairo_surface_t* surface = std::exchange(pooled, nullptr);
            std::memset(cairo_image_surface_get_data(surface), 0,
                        static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * height);
            cairo_surface_mark_dirty(surface);
            return surface;
        }
    }
    // A new image surface is cleared to transparent black.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

void GiveBackSurface(cairo_surface_t* surface) {
    std::lock_guard<std::mutex> lock(poolMutex);
    if (pooled) {
        cairo_surface_destroy(pooled);
    }
    pooled = surface;
}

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
bool CopyReordered(const std::uint32_t* row, int width, std::uint8_t* out) {
    FourWords fourAlphas = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        FourWords pixels;
        std::memcpy(&pixels, row + x, sizeof pixels);
        fourAlphas &= pixels;
        FourWords rgba = Reordered(pixels);
        std::memcpy(out + static_cast<std::size_t>(x) * 4, &rgba, sizeof rgba);
    }
    std::uint32_t alphas = fourAlphas[0] & fourAlphas[1] & fourAlphas[2] & fourAlphas[3];
    for (; x < width; ++x) {
        alphas &= row[x];
        std::uint32_t rgba = Reordered(row[x]);
        std::memcpy(out + static_cast<std::size_t>(x) * 4, &rgba, sizeof rgba);
    }
    return alphas == 0xFF000000u;
}

// Straightens the pixels of a row copied by CopyReordered that are not
// opaque; transparent ones become transparent black.
void StraightenRow(const std::uint32_t* row, int width, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, out += 4) {
        std::uint32_t alpha = row[x] >> 24;
        if (alpha == 255) {
            continue;
        }
        for (int channel = 0; channel < 3; ++channel) {
            out[channel] = alpha ? Unpremultiply(out[channel], alpha) : std::uint8_t{0};
        }
    }
}

class CairoImageContext : public ImageContext {
public:
    CairoImageContext(cairo_surface_t* surface, int width, int height)
        : ImageContext(width, height), surface(surface) {
        drawContext.emplace(surface);
    }
    ~CairoImageContext() override {
        drawContext.reset();
        GiveBackSurface(surface);
    }

    CDrawContext& context() override { return *drawContext; }

    void copyRgba(std::uint8_t* rgba, std::size_t stride) override {
        cairo_surface_flush(surface);
        int sourceStride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * sourceStride);
            std::uint8_t* out = rgba + static_cast<std::size_t>(y) * stride;
            if (!CopyReordered(row, width, out)) {
                StraightenRow(row, width, out);
            }
        }
    }

private:
    cairo_surface_t* surface;
    std::optional<CairoDrawContext> drawContext;
};

}  // namespace

std::unique_ptr<ImageContext> CreateImageContext(int width, int height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    cairo_surface_t* surface = TakeSurface(width, height);
    if (!surface) {
        return nullptr;
    }
    try {
        return std::make_unique<CairoImageContext>(surface, width, height);
    } catch (...) {
        cairo_surface_destroy(surface);
        throw;
    }
}

}  // namespace platform
