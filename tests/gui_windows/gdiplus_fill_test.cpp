// Opaque fills of whole pixels, which the GDI+ context writes into its
// pixels itself, come out exactly as GDI+'s own fill of the same rectangle
// under the same clip; every other fill is GDI+'s.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gui/win32/gdiplus_context.h"

namespace {

using platform::win32::gdip::GdipCreateBitmapFromScan0;
using platform::win32::gdip::GdipDeleteGraphics;
using platform::win32::gdip::GdipDisposeImage;
using platform::win32::gdip::GdipGetImageGraphicsContext;

constexpr int kWidth = 16;
constexpr int kHeight = 12;

// Premultiplied pixels with something in each, and a graphics over them.
struct Surface {
    Surface() : pixels(kWidth * kHeight) {
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010305);
        }
        GdipCreateBitmapFromScan0(kWidth, kHeight, kWidth * 4, PixelFormat32bppPARGB,
                                  reinterpret_cast<BYTE*>(pixels.data()), &bitmap);
        GdipGetImageGraphicsContext(bitmap, &graphics);
    }
    ~Surface() {
        GdipDeleteGraphics(graphics);
        GdipDisposeImage(bitmap);
    }
    std::uint8_t* bits() { return reinterpret_cast<std::uint8_t*>(pixels.data()); }

    std::vector<std::uint32_t> pixels;
    Gdiplus::GpBitmap* bitmap = nullptr;
    Gdiplus::GpGraphics* graphics = nullptr;
};

// Whole pixels left to right - 1, top to bottom - 1.
struct PixelClip {
    int left, top, right, bottom;
};

struct FillCase {
    const char* what;
    CRect rect;
    CColor color;
    std::optional<PixelClip> clip;
};

TEST(GdiplusFill, OpaqueWholePixelsAsGdiplusFillsThem) {
    platform::win32::GdiplusSession session;
    ASSERT_TRUE(session.started());
    const CColor opaque{200, 100, 50, 255};
    const CColor translucent{200, 100, 50, 128};
    const FillCase cases[] = {
        {"the whole surface", {0, 0, kWidth, kHeight}, opaque, std::nullopt},
        {"inside", {3, 2, 9, 7}, opaque, std::nullopt},
        {"beyond every edge", {-5, -3, 30, 20}, opaque, std::nullopt},
        {"an update area", {0, 0, kWidth, kHeight}, opaque, PixelClip{4, 3, 12, 9}},
        {"across an update area", {2, 5, 7, 20}, opaque, PixelClip{4, 3, 12, 9}},
        {"a clip beyond the edges", {2, 2, 8, 8}, opaque, PixelClip{-4, -3, 40, 30}},
        {"part pixels", {2.5, 1.25, 8.75, 6.5}, opaque, std::nullopt},
        {"translucent", {3, 2, 9, 7}, translucent, std::nullopt},
        {"empty", {5, 5, 5, 9}, opaque, std::nullopt},
    };
    for (const FillCase& fill : cases) {
        Surface drawn, expected;
        // What the context asks of GDI+ for any fill: pixel centres on
        // integer coordinates, a clip's edges between pixels.
        platform::win32::gdip::GdipSetPixelOffsetMode(expected.graphics,
                                                      Gdiplus::PixelOffsetModeNone);
        {
            platform::win32::GdiplusDrawContext context(drawn.graphics, drawn.bits(), kWidth,
                                                        kHeight, kWidth * 4);
            if (fill.clip) {
                context.clipToPixels(fill.clip->left, fill.clip->top, fill.clip->right,
                                     fill.clip->bottom);
                platform::win32::gdip::GdipSetClipRect(
                    expected.graphics, fill.clip->left - 0.5f, fill.clip->top - 0.5f,
                    static_cast<Gdiplus::REAL>(fill.clip->right - fill.clip->left),
                    static_cast<Gdiplus::REAL>(fill.clip->bottom - fill.clip->top),
                    Gdiplus::CombineModeReplace);
            }
            context.setFillColor(fill.color);
            context.drawRect(fill.rect, kDrawFilled);
            context.flush();
        }
        Gdiplus::GpSolidFill* brush = nullptr;
        platform::win32::gdip::GdipCreateSolidFill(platform::win32::ToArgb(fill.color), &brush);
        if (!fill.rect.isEmpty()) {
            platform::win32::gdip::GdipFillRectangle(
                expected.graphics, brush, static_cast<Gdiplus::REAL>(fill.rect.left - 0.5),
                static_cast<Gdiplus::REAL>(fill.rect.top - 0.5),
                static_cast<Gdiplus::REAL>(fill.rect.getWidth()),
                static_cast<Gdiplus::REAL>(fill.rect.getHeight()));
        }
        platform::win32::gdip::GdipDeleteBrush(brush);
        platform::win32::gdip::GdipFlush(expected.graphics, Gdiplus::FlushIntentionSync);
        EXPECT_EQ(drawn.pixels, expected.pixels) << fill.what;
    }
}

}  // namespace
