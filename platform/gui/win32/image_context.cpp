// Off-screen drawing into pixels of our own.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/platform_window.h"
#include "platform/gui/rgba_rows.h"
#include "platform/gui/win32/gdiplus_context.h"

namespace platform {

namespace {

class GdiplusImageContext : public ImageContext {
public:
    GdiplusImageContext(int width, int height)
        : ImageContext(width, height),
          pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u) {
        if (session.started()) {
            drawing = std::make_unique<win32::GdiplusDrawContext>(
                reinterpret_cast<std::uint8_t*>(pixels.data()), width, height, width * 4);
        }
    }

    bool usable() const { return drawing != nullptr; }

    CDrawContext& context() override { return *drawing; }

    void copyRgba(std::uint8_t* rgba, std::size_t stride) override {
        drawing->flush();
        CopyStraightRgba(reinterpret_cast<const std::uint8_t*>(pixels.data()),
                         static_cast<std::size_t>(width) * 4, width, height, rgba, stride);
    }

private:
    win32::GdiplusSession session;
    std::vector<std::uint32_t> pixels;  // premultiplied 0xAARRGGBB, top row first
    std::unique_ptr<win32::GdiplusDrawContext> drawing;
};

}  // namespace

std::unique_ptr<ImageContext> CreateImageContext(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return nullptr;
    }
    auto image = std::make_unique<GdiplusImageContext>(width, height);
    if (!image->usable()) {
        return nullptr;
    }
    return image;
}

}  // namespace platform
