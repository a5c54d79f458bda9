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

    PixelView pixels() override {
        cairo_surface_flush(surface);
        return {reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface)),
                static_cast<std::size_t>(cairo_image_surface_get_stride(surface))};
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
