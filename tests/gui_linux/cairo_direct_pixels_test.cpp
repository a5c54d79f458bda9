// What the Linux draw context writes straight into the pixels instead of
// through cairo: fills of rectangles on pixel edges and images placed on
// whole pixels, byte for byte as cairo draws them; and a kept surface,
// whose frames clear only the tiles the frame before drew in, ends every
// frame with the very bytes of one cleared whole each time.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/cairo/cairo_draw_context.h"
#include "platform/gui/cairo/drawn_tiles.h"
#include "platform/gui/font.h"

namespace {

// Premultiplied pixels of every kind: empty, opaque and translucent.
std::vector<std::uint32_t> VariedPixels(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(count));
    for (std::uint32_t& pixel : pixels) {
        const std::uint32_t kind = random() % 4;
        const std::uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256;
        pixel = alpha << 24;
        for (int shift : {0, 8, 16}) {
            pixel |= (random() % (alpha + 1)) << shift;
        }
    }
    return pixels;
}

// An ARGB32 image surface of its own.
struct Surface {
    Surface(int width, int height)
        : owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                &cairo_surface_destroy) {}
    cairo_surface_t* get() const { return owned.get(); }

    // The same varied pixels in every surface of a size.
    void fillVaried() {
        const int width = cairo_image_surface_get_width(get());
        const int height = cairo_image_surface_get_height(get());
        const int stride = cairo_image_surface_get_stride(get());
        const std::vector<std::uint32_t> pixels = VariedPixels(width * height, 5);
        cairo_surface_flush(get());
        for (int y = 0; y < height; ++y) {
            std::memcpy(cairo_image_surface_get_data(get()) + y * stride,
                        &pixels[static_cast<std::size_t>(y) * width], width * 4u);
        }
        cairo_surface_mark_dirty(get());
    }

    std::vector<std::uint8_t> bytes() const {
        cairo_surface_flush(get());
        const unsigned char* data = cairo_image_surface_get_data(get());
        return std::vector<std::uint8_t>(
            data, data + cairo_image_surface_get_stride(get()) *
                             static_cast<std::size_t>(cairo_image_surface_get_height(get())));
    }

    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> owned;
};

// What a primitive drawn through the context and straight through cairo,
// each over the same varied pixels, leaves.
void ExpectSameAsCairo(const std::function<void(CDrawContext&)>& own,
                       const std::function<void(cairo_t*)>& cairo) {
    Surface drawn(120, 90), expected(120, 90);
    drawn.fillVaried();
    expected.fillVaried();
    {
        platform::CairoDrawContext context(drawn.get());
        own(context);
    }
    cairo_t* cr = cairo_create(expected.get());
    cairo(cr);
    cairo_destroy(cr);
    EXPECT_EQ(drawn.bytes(), expected.bytes());
}

TEST(CairoDirectPixels, FillsOnPixelEdgesAreCairosFills) {
    const CColor colors[] = {{0, 0, 0, 255},     {0, 0, 0, 153},    {255, 255, 255, 127},
                             {40, 90, 250, 60},  {10, 200, 90, 3},  {200, 100, 50, 0},
                             {255, 0, 128, 255}, {127, 127, 0, 242}};
    const CRect rects[] = {{0, 0, 120, 90}, {10, 20, 11, 21}, {-5, 30, 40, 200}, {101, 7, 119, 89}};
    for (const CColor& color : colors) {
        for (const CRect& rect : rects) {
            SCOPED_TRACE(testing::Message() << rect.left << "," << rect.top << " alpha "
                                            << int{color.alpha} << " red " << int{color.red});
            ExpectSameAsCairo(
                [&](CDrawContext& context) {
                    context.setFillColor(color);
                    context.drawRect(rect, kDrawFilled);
                },
                [&](cairo_t* cr) {
                    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0,
                                          color.blue / 255.0, color.alpha / 255.0);
                    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
                    cairo_fill(cr);
                });
        }
    }
}

TEST(CairoDirectPixels, ImagesOnWholePixelsAreCairosPaints) {
    PixelImage image{37, 23, VariedPixels(37 * 23, 9)};
    CBitmap bitmap(image);
    struct Case {
        CRect destination;
        CPoint offset;
    } cases[] = {
        {{10, 10, 47, 33}, {0, 0}},      // the whole image
        {{-5, 50, 30, 90}, {3, 2}},      // cut by the surface and by its own edges
        {{60, 40, 200, 200}, {-4, -6}},  // an offset before the image's first pixel
        {{20, 5, 30, 15}, {30, 20}},     // past the image's last pixels: nothing
    };
    for (const Case& c : cases) {
        for (std::uint8_t alpha : {255, 200, 127, 3, 0}) {
            SCOPED_TRACE(testing::Message() << c.destination.left << "," << c.destination.top
                                            << " alpha " << int{alpha});
            ExpectSameAsCairo(
                [&](CDrawContext& context) {
                    bitmap.drawAlphaBlend(&context, c.destination, c.offset, alpha);
                },
                [&](cairo_t* cr) {
                    cairo_surface_t* source = cairo_image_surface_create_for_data(
                        reinterpret_cast<unsigned char*>(image.pixels.data()), CAIRO_FORMAT_ARGB32,
                        image.width, image.height, image.width * 4);
                    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                    cairo_rectangle(cr, c.destination.left, c.destination.top,
                                    c.destination.getWidth(), c.destination.getHeight());
                    cairo_clip(cr);
                    cairo_set_source_surface(cr, source, c.destination.left - c.offset.x,
                                             c.destination.top - c.offset.y);
                    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
                    cairo_paint_with_alpha(cr, alpha / 255.0);
                    cairo_surface_destroy(source);
                });
        }
    }
}

// One primitive of a frame, drawn at random: every kind the context draws,
// straight into the pixels or through cairo, some reaching past the surface.
void DrawSomething(CDrawContext& context, std::mt19937& random, CBitmap& bitmap) {
    auto coordinate = [&](int range) {
        return static_cast<double>(random() % (range * 4)) / 4 - 8;
    };
    auto point = [&] { return CPoint{coordinate(110), coordinate(90)}; };
    auto rect = [&] {
        const CPoint corner = point();
        return CRect{corner.x, corner.y, corner.x + coordinate(40) + 9,
                     corner.y + coordinate(30) + 9};
    };
    const CColor color{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                       static_cast<std::uint8_t>(random()),
                       static_cast<std::uint8_t>(random() % 2 ? 255 : random())};
    context.setFrameColor(color);
    context.setFillColor(color);
    context.setFontColor(color);
    context.setDrawMode(random() % 4 ? kAntialias : kCopyMode);
    context.setLineWidth(random() % 4 ? 1 : 3);
    switch (random() % 9) {
        case 0:
        case 1:
            context.moveTo(point());
            context.lineTo(point());
            break;
        case 2: {
            const CRect box = rect();
            context.drawRect(random() % 2 ? CRect{std::floor(box.left), std::floor(box.top),
                                                  std::floor(box.right), std::floor(box.bottom)}
                                          : box,
                             kDrawFilled);
            break;
        }
        case 3:
            context.drawRect(rect(), random() % 2 ? kDrawStroked : kDrawFilledAndStroked);
            break;
        case 4:
            context.drawEllipse(rect(), kDrawFilledAndStroked);
            break;
        case 5:
            context.drawArc(rect(), 30, 250, random() % 2 ? kDrawStroked : kDrawFilled);
            break;
        case 6:
            context.drawPoint(point(), color);
            break;
        case 7: {
            const CPoint at = point();
            const CPoint whole{std::floor(at.x), std::floor(at.y)};
            const CPoint place = random() % 2 ? whole : at;
            bitmap.drawAlphaBlend(&context, CRect{place.x, place.y, place.x + 30, place.y + 20},
                                  CPoint{3, 2}, static_cast<std::uint8_t>(random()));
            break;
        }
        default:
            if (random() % 2) {
                context.drawString("Slew 1990", rect(), kLeftText);
            } else {
                context.drawString("Slew", point(), true);
            }
            break;
    }
}

// Two surfaces painted the same frames, one kept with its tiles as a window
// keeps its back buffer: each frame is cleared to black and drawn over, now
// and then only in part of the surface (as an exposed area is), and the
// surfaces must never differ. Its size is no whole number of tiles.
TEST(CairoDirectPixels, AKeptSurfacesFramesAreFramesClearedWhole) {
    constexpr int kWidth = 101, kHeight = 77;
    Surface kept(kWidth, kHeight), cleared(kWidth, kHeight);
    platform::DrawnTiles tiles(kWidth, kHeight);
    CBitmap bitmap(PixelImage{40, 30, VariedPixels(40 * 30, 3)});
    CFontDesc font("Courier New", 11, kNormalFace);
    for (int frame = 0; frame < 200; ++frame) {
        SCOPED_TRACE(frame);
        const unsigned seed = static_cast<unsigned>(frame);
        std::mt19937 picker(seed);
        const bool part = picker() % 5 == 0;
        const CRect area = part ? CRect{static_cast<double>(picker() % 50),
                                        static_cast<double>(picker() % 40), 80, 70}
                                : CRect{0, 0, kWidth, kHeight};
        const int primitives = static_cast<int>(picker() % 12);
        for (Surface* surface : {&kept, &cleared}) {
            platform::CairoDrawContext context(surface->get(), surface == &kept ? &tiles : nullptr);
            context.clipTo(area);
            context.setFont(&font);
            context.setFillColor(kBlackCColor);
            context.drawRect(area, kDrawFilled);
            std::mt19937 random(seed);
            for (int i = 0; i < primitives; ++i) DrawSomething(context, random, bitmap);
        }
        ASSERT_EQ(kept.bytes(), cleared.bytes());
    }
}

}  // namespace
