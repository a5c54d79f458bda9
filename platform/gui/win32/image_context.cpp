// Off-screen drawing into pixels of our own. The pixels are kept for the
// next context of their size, so that a render every frame does not make
// and fault in fresh pages every time.
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/gui/pixel_blend.h"
#include "platform/gui/platform_window.h"
#include "platform/gui/win32/gdiplus_context.h"
#include "platform/os/mutex.h"

namespace platform {

namespace {

using Pixels = std::vector<std::uint32_t>;  // premultiplied 0xAARRGGBB, top row first

platform::Mutex poolMutex;
Pixels pooled;  // idle, ready for the next context

// count pixels, transparent black.
Pixels TakePixels(std::size_t count) {
    Pixels pixels;
    {
        std::lock_guard<std::mutex> lock(poolMutex);
        if (pooled.size() == count) {
            pixels.swap(pooled);
        }
    }
    if (pixels.size() == count) {
        FillPixels(pixels.data(), pixels.size(), 0u);
    } else {
        pixels.assign(count, 0u);
    }
    return pixels;
}

void GiveBackPixels(Pixels pixels) {
    std::lock_guard<std::mutex> lock(poolMutex);
    pooled.swap(pixels);
}

class GdiplusImageContext : public ImageContext {
public:
    GdiplusImageContext(int width, int height)
        : ImageContext(width, height),
          words(TakePixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))),
          drawing(reinterpret_cast<std::uint8_t*>(words.data()), width, height, width * 4) {}

    ~GdiplusImageContext() override { GiveBackPixels(std::move(words)); }

    CDrawContext& context() override { return drawing; }

    PixelView pixels() override {
        drawing.flush();
        return {words.data(), static_cast<std::size_t>(width) * 4};
    }

private:
    Pixels words;
    win32::GdiplusDrawContext drawing;
};

}  // namespace

std::unique_ptr<ImageContext> CreateImageContext(int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return nullptr;
    }
    return std::make_unique<GdiplusImageContext>(width, height);
}

}  // namespace platform
