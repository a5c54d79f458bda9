// What the Linux draw context writes straight into the pixels instead of
// through cairo: fills of rectangles on pixel edges and images placed on
// whole pixels, byte for byte as cairo draws them.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/cairo/cairo_draw_context.h"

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

// A clip that ends beyond every pixel, or at infinity, leaves nothing to
// draw in: the pixels written straight must not stray outside it.
TEST(CairoDirectPixels, ClipsPastAnyPixelLeaveThePixelsAlone) {
    const double infinity = std::numeric_limits<double>::infinity();
    const CRect clips[] = {
        {infinity, 0, 120, 90}, {0, infinity, 120, 90}, {1e300, 0, 120, 90}, {0, 0, -1e300, 90}};
    for (const CRect& clip : clips) {
        SCOPED_TRACE(testing::Message() << clip.left << "," << clip.top << "," << clip.right);
        Surface drawn(120, 90), untouched(120, 90);
        drawn.fillVaried();
        untouched.fillVaried();
        {
            platform::CairoDrawContext context(drawn.get());
            context.clipTo(clip);
            context.setFillColor(CColor{255, 0, 0, 255});
            context.drawRect(CRect{0, 0, 120, 90}, kDrawFilled);
            context.setDrawMode(kAntialias);  // a line the context draws itself
            context.setFrameColor(CColor{0, 255, 0, 100});
            context.moveTo(CPoint{3, 4});
            context.lineTo(CPoint{100, 70});
        }
        EXPECT_EQ(drawn.bytes(), untouched.bytes());
    }
}

}  // namespace
