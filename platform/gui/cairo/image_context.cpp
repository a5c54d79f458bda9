// Off-screen drawing: a cairo ARGB32 image surface, handed back as straight
// RGBA bytes.
#include <cairo.h>

#include <memory>

#include "platform/gui/cairo/cairo_draw_context.h"
#include "platform/gui/platform_window.h"

namespace platform {

namespace {

class CairoImageContext : public ImageContext {
public:
    explicit CairoImageContext(cairo_surface_t* surface) : surface(surface), drawContext(surface) {}
    ~CairoImageContext() override { cairo_surface_destroy(surface); }
    CairoImageContext(const CairoImageContext&) = delete;
    CairoImageContext& operator=(const CairoImageContext&) = delete;

    CDrawContext& context() override { return drawContext; }

    std::vector<std::uint8_t> rgba() override {
        cairo_surface_flush(surface);
        int width = cairo_image_surface_get_width(surface);
        int height = cairo_image_surface_get_height(surface);
        int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
        std::uint8_t* out = bytes.data();
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = 0; x < width; ++x, out += 4) {
                std::uint32_t pixel = row[x];
                std::uint32_t alpha = pixel >> 24;
                // Opaque pixels, the usual case, need no division.
                auto straight = [alpha](std::uint32_t channel) {
                    if (alpha == 255) return static_cast<std::uint8_t>(channel);
                    return alpha ? Unpremultiply(channel, alpha) : std::uint8_t{0};
                };
                out[0] = straight((pixel >> 16) & 0xFF);
                out[1] = straight((pixel >> 8) & 0xFF);
                out[2] = straight(pixel & 0xFF);
                out[3] = static_cast<std::uint8_t>(alpha);
            }
        }
        return bytes;
    }

private:
    cairo_surface_t* surface;
    CairoDrawContext drawContext;
};

}  // namespace

std::unique_ptr<ImageContext> CreateImageContext(int width, int height) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    // A new image surface is cleared to transparent black.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    try {
        return std::make_unique<CairoImageContext>(surface);
    } catch (...) {
        cairo_surface_destroy(surface);
        throw;
    }
}

}  // namespace platform
