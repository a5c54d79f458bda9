// Off-screen drawing: a GDI+ bitmap over pixels of our own.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gui/platform_window.h"
#include "platform/gui/rgba_rows.h"
#include "platform/gui/win32/gdiplus_context.h"

namespace platform {

namespace {

using win32::gdip::GdipDeleteGraphics;
using win32::gdip::GdipDisposeImage;

class GdiplusImageContext : public ImageContext {
public:
    GdiplusImageContext(int width, int height)
        : ImageContext(width, height),
          pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u) {
        if (!session.started() ||
            win32::gdip::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                                   reinterpret_cast<BYTE*>(pixels.data()),
                                                   &bitmap) != Gdiplus::Ok ||
            win32::gdip::GdipGetImageGraphicsContext(bitmap, &graphics) != Gdiplus::Ok) {
            return;
        }
        try {
            drawing = std::make_unique<win32::GdiplusDrawContext>(
                graphics, reinterpret_cast<std::uint8_t*>(pixels.data()), width, height, width * 4);
        } catch (...) {
            release();  // no destructor runs for a constructor that throws
            throw;
        }
    }

    ~GdiplusImageContext() override { release(); }

    bool usable() const { return drawing != nullptr; }

    CDrawContext& context() override { return *drawing; }

    void copyRgba(std::uint8_t* rgba, std::size_t stride) override {
        drawing->flush();
        CopyStraightRgba(reinterpret_cast<const std::uint8_t*>(pixels.data()),
                         static_cast<std::size_t>(width) * 4, width, height, rgba, stride);
    }

private:
    void release() {
        drawing.reset();
        if (graphics) {
            GdipDeleteGraphics(graphics);
        }
        if (bitmap) {
            GdipDisposeImage(bitmap);
        }
    }

    win32::GdiplusSession session;
    std::vector<std::uint32_t> pixels;  // premultiplied 0xAARRGGBB, top row first
    Gdiplus::GpBitmap* bitmap = nullptr;
    Gdiplus::GpGraphics* graphics = nullptr;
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
