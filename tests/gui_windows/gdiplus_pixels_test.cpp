// What the GDI+ context writes into its pixels itself, opaque fills of whole
// pixels and opaque images drawn 1:1, comes out exactly as GDI+ draws the
// same under the same clip; everything else GDI+ draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gui/bitmap.h"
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

// A 5 × 4 image of opaque pixels, all different; one pixel of it
// translucent where asked.
PixelImage TestImage(bool oneTranslucent) {
    PixelImage image{5, 4, std::vector<std::uint32_t>(20)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = 0xFF000000u | static_cast<std::uint32_t>(0x203040 + i * 0x0B0907);
    }
    if (oneTranslucent) {
        image.pixels[7] = 0x80402010u;
    }
    return image;
}

struct ImageCase {
    const char* what;
    int x, y;              // where the image's top-left goes
    int width, height;     // of the destination
    int sourceX, sourceY;  // within the image
    std::uint8_t alpha;
    bool oneTranslucent;
    std::optional<PixelClip> clip;
};

TEST(GdiplusImage, OpaqueImagesAsGdiplusDrawsThem) {
    platform::win32::GdiplusSession session;
    ASSERT_TRUE(session.started());
    const ImageCase cases[] = {
        {"inside", 3, 2, 5, 4, 0, 0, 255, false, std::nullopt},
        {"from an offset", 3, 2, 3, 3, 2, 1, 255, false, std::nullopt},
        {"beyond the top-left corner", -2, -1, 5, 4, 0, 0, 255, false, std::nullopt},
        {"beyond the bottom-right corner", 13, 10, 5, 4, 0, 0, 255, false, std::nullopt},
        {"across an update area", 2, 1, 5, 4, 0, 0, 255, false, PixelClip{4, 3, 12, 9}},
        {"outside an update area", 0, 0, 3, 2, 0, 0, 255, false, PixelClip{4, 3, 12, 9}},
        {"with a translucent pixel", 3, 2, 5, 4, 0, 0, 255, true, std::nullopt},
        {"at a constant alpha", 3, 2, 5, 4, 0, 0, 128, false, std::nullopt},
    };
    for (const ImageCase& draw : cases) {
        const PixelImage image = TestImage(draw.oneTranslucent);
        Surface drawn, expected;
        {
            platform::win32::GdiplusDrawContext context(drawn.graphics, drawn.bits(), kWidth,
                                                        kHeight, kWidth * 4);
            if (draw.clip) {
                context.clipToPixels(draw.clip->left, draw.clip->top, draw.clip->right,
                                     draw.clip->bottom);
            }
            context.drawBitmap(
                CBitmap(image),
                CRect{static_cast<double>(draw.x), static_cast<double>(draw.y),
                      static_cast<double>(draw.x + draw.width),
                      static_cast<double>(draw.y + draw.height)},
                CPoint{static_cast<double>(draw.sourceX), static_cast<double>(draw.sourceY)},
                draw.alpha);
            context.flush();
        }
        // The same through GDI+ alone: image pixels on whole device pixels.
        Gdiplus::GpGraphics* graphics = expected.graphics;
        platform::win32::gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHalf);
        platform::win32::gdip::GdipSetInterpolationMode(graphics,
                                                        Gdiplus::InterpolationModeNearestNeighbor);
        if (draw.clip) {
            platform::win32::gdip::GdipSetClipRectI(
                graphics, draw.clip->left, draw.clip->top, draw.clip->right - draw.clip->left,
                draw.clip->bottom - draw.clip->top, Gdiplus::CombineModeReplace);
        }
        Gdiplus::GpBitmap* source = nullptr;
        GdipCreateBitmapFromScan0(
            image.width, image.height, image.width * 4, PixelFormat32bppPARGB,
            reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(image.pixels.data())), &source);
        Gdiplus::GpImageAttributes* attributes = nullptr;
        if (draw.alpha < 255) {
            platform::win32::gdip::GdipCreateImageAttributes(&attributes);
            Gdiplus::ColorMatrix matrix = {};
            for (int i = 0; i < 5; ++i) {
                matrix.m[i][i] = 1.0f;
            }
            matrix.m[3][3] = draw.alpha / 255.0f;
            platform::win32::gdip::GdipSetImageAttributesColorMatrix(
                attributes, Gdiplus::ColorAdjustTypeBitmap, TRUE, &matrix, nullptr,
                Gdiplus::ColorMatrixFlagsDefault);
        }
        platform::win32::gdip::GdipDrawImageRectRectI(
            graphics, source, draw.x, draw.y, draw.width, draw.height, draw.sourceX, draw.sourceY,
            draw.width, draw.height, Gdiplus::UnitPixel, attributes, nullptr, nullptr);
        platform::win32::gdip::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
        if (attributes) {
            platform::win32::gdip::GdipDisposeImageAttributes(attributes);
        }
        GdipDisposeImage(source);
        EXPECT_EQ(drawn.pixels, expected.pixels) << draw.what;
    }
}

}  // namespace
