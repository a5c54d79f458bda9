// What only the Linux back end's drawing does, off screen and read back as
// the straight RGBA bytes a render hands out (the contract both back ends
// keep is in tests/gui): whole end pixels of lines, antialiasing by draw
// mode, Liberation Mono for Courier New, text that is not UTF-8. No display.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/cairo/cairo_draw_context.h"
#include "platform/gui/font.h"
#include "platform/gui/platform_window.h"
#include "tests/gui/null_window_client.h"

namespace {

struct Rgba {
    int r, g, b, a;
};

class Canvas {
public:
    Canvas(int width, int height)
        : width(width), height(height), image(platform::CreateImageContext(width, height)) {}

    CDrawContext& context() { return image->context(); }
    void read() { bytes = image->rgba(); }
    Rgba at(int x, int y) const {
        const std::uint8_t* p = &bytes[(static_cast<std::size_t>(y) * width + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    }
    int alpha(int x, int y) const { return at(x, y).a; }

    int width;
    int height;
    std::unique_ptr<platform::ImageContext> image;
    std::vector<std::uint8_t> bytes;
};

// A one-pixel line on integer coordinates covers whole pixels in both modes.
TEST(CairoDrawContext, PixelLinesLandOnThePixelGrid) {
    for (std::int32_t mode : {kCopyMode, kAntialias}) {
        SCOPED_TRACE(mode);
        Canvas canvas(400, 400);
        CDrawContext& context = canvas.context();
        context.setDrawMode(mode);
        context.moveTo(CPoint{0, 10});
        context.lineTo(CPoint{399, 10});
        context.moveTo(CPoint{20, 100});
        context.lineTo(CPoint{20, 199});
        canvas.read();
        for (int x = 0; x < 400; ++x) {
            ASSERT_EQ(canvas.alpha(x, 10), 255) << "x " << x;
            ASSERT_EQ(canvas.alpha(x, 9), 0) << "x " << x;
            ASSERT_EQ(canvas.alpha(x, 11), 0) << "x " << x;
        }
        Rgba white = canvas.at(200, 10);
        EXPECT_EQ(white.r + white.g + white.b, 3 * 255);  // the default frame colour
        for (int y = 100; y < 200; ++y) {
            ASSERT_EQ(canvas.alpha(20, y), 255) << "y " << y;
            ASSERT_EQ(canvas.alpha(19, y) + canvas.alpha(21, y), 0) << "y " << y;
        }
        EXPECT_EQ(canvas.alpha(20, 99) + canvas.alpha(20, 200), 0);
    }
}

// A slanted line: partly covered pixels with antialiasing, none without.
TEST(CairoDrawContext, AntialiasingFollowsTheDrawMode) {
    for (std::int32_t mode : {kCopyMode, kAntialias}) {
        SCOPED_TRACE(mode);
        Canvas canvas(100, 100);
        CDrawContext& context = canvas.context();
        context.setDrawMode(mode);
        context.setFrameColor(CColor{255, 0, 0, 255});
        context.setLineWidth(2);
        context.moveTo(CPoint{5, 10});
        context.lineTo(CPoint{95, 57});
        canvas.read();
        int partial = 0, full = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                int a = canvas.alpha(x, y);
                partial += a > 0 && a < 255;
                full += a == 255;
            }
        }
        EXPECT_GT(full, 50);
        if (mode == kAntialias) {
            EXPECT_GT(partial, 50);
        } else {
            EXPECT_EQ(partial, 0);
        }
        EXPECT_EQ(canvas.at(50, 33).r, 255);  // on the line
        EXPECT_EQ(canvas.alpha(50, 60), 0);   // off it
    }
}

TEST(CairoDrawContext, CourierNewIsMeasuredAndDrawnAsLiberationMono) {
    Canvas canvas(200, 40);
    CDrawContext& context = canvas.context();
    CFontDesc font("Courier New", 11, kNormalFace);
    context.setFont(&font);
    // Liberation Mono advances 1229/2048 em a character; the next closest
    // monospace face here, DejaVu Sans Mono, 1233/2048.
    EXPECT_NEAR(context.getStringWidth(std::string(100, 'M').c_str()), 1100 * 1229.0 / 2048, 0.3);
    EXPECT_DOUBLE_EQ(context.getStringWidth("iiii"), context.getStringWidth("MMMM"));
    EXPECT_DOUBLE_EQ(context.getStringWidth(""), 0);

    context.setFontColor(CColor{255, 255, 0, 255});
    CRect box{10, 10, 60, 30};
    context.drawString("Slew Slew Slew Slew", box, kLeftText);
    canvas.read();
    int inside = 0, outside = 0, yellow = 0;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            bool in = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            int a = canvas.alpha(x, y);
            (in ? inside : outside) += a > 0;
            Rgba pixel = canvas.at(x, y);
            yellow += a > 0 && pixel.r >= 250 && pixel.g >= 250 && pixel.b <= 5;
        }
    }
    EXPECT_GT(inside, 30);
    EXPECT_EQ(outside, 0);  // clipped to the rectangle
    EXPECT_GT(yellow, 30);  // in the font colour
}

// Texts come out as cairo's own text drawing makes them, in every style and
// mode, the first time and again from the fonts and glyphs kept since.
TEST(CairoDrawContext, TextMatchesCairosOwnTextDrawing) {
    struct Case {
        const char* face;
        std::int32_t style;
        bool antialias;
    } cases[] = {{"Courier New", kNormalFace, true},
                 {"Courier New", kNormalFace, false},
                 {"Courier New", kBoldFace, true},
                 {"Liberation Sans", kItalicFace, true}};
    const char* texts[] = {"LEFT channel = White", "v", "20260721", "1990 typical ceiling"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.face << " style " << c.style << " aa " << c.antialias);
        cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 30);
        cairo_t* cr = cairo_create(expected);
        cairo_select_font_face(
            cr, c.face, c.style == kItalicFace ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
            c.style == kBoldFace ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options,
                                         c.antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
        cairo_set_source_rgba(cr, 1, 1, 0, 127 / 255.0);
        for (int pass = 0; pass < 2; ++pass) {
            for (const char* text : texts) {
                cairo_move_to(cr, 10.5, 20);
                cairo_show_text(cr, text);
            }
        }
        cairo_destroy(cr);
        cairo_surface_flush(expected);
        const unsigned char* data = cairo_image_surface_get_data(expected);
        std::vector<std::uint8_t> want(data, data + 200 * 30 * 4);
        cairo_surface_destroy(expected);

        cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 30);
        {
            platform::CairoDrawContext context(drawn);
            CFontDesc font(c.face, 11, c.style);
            context.setFont(&font);
            context.setFontColor(CColor{255, 255, 0, 127});
            for (int pass = 0; pass < 2; ++pass) {
                for (const char* text : texts) {
                    context.drawString(text, CPoint{10.5, 20}, c.antialias);
                }
            }
        }
        cairo_surface_flush(drawn);
        data = cairo_image_surface_get_data(drawn);
        EXPECT_EQ(std::vector<std::uint8_t>(data, data + 200 * 30 * 4), want);
        cairo_surface_destroy(drawn);
    }
}

// Texts in rectangles, laid from the pictures kept of them, are what cairo
// draws in place (as it does where the clip is not on pixel edges), over
// opaque, translucent and empty pixels, within a level. Each case differs from an earlier
// one in one thing its picture depends on, and is drawn after it.
TEST(CairoDrawContext, KeptTextsMatchCairoInPlace) {
    struct Case {
        const char* what;
        const char* text;
        CRect rect;
        std::int32_t style;
        CColor color;
        std::int32_t align;
        bool antialias;
    };
    const Case first{"first",     "1990 typical ceiling", {10, 10, 190, 25},
                     kNormalFace, {255, 255, 0, 127},     kLeftText,
                     true};
    auto with = [&first](const char* what, const std::function<void(Case&)>& change) {
        Case changed = first;
        changed.what = what;
        change(changed);
        return changed;
    };
    const Case cases[] = {
        first,
        with("again", [](Case&) {}),
        with("in another colour",
             [](Case& c) {
                 c.color = {0, 255, 255, 127};
             }),
        with("opaque", [](Case& c) { c.color.alpha = 255; }),
        with("elsewhere in the pixel",
             [](Case& c) {
                 c.rect = {10.6, 10.6, 190.6, 25.6};
             }),
        with("a whole pixel on",
             [](Case& c) {
                 c.rect = {11, 31, 191, 46};
             }),
        with("taller", [](Case& c) { c.rect.bottom += 6; }),
        with("another text", [](Case& c) { c.text = "1970/1980 typical ceiling"; }),
        with("bold", [](Case& c) { c.style = kBoldFace; }),
        with("underlined", [](Case& c) { c.style = kUnderlineFace; }),
        with("centred", [](Case& c) { c.align = kCenterText; }),
        with("right", [](Case& c) { c.align = kRightText; }),
        with("aliased", [](Case& c) { c.antialias = false; }),
        with("cut by its rectangle",
             [](Case& c) {
                 c.rect = {10, 10, 60, 20};
             }),
        with("beyond the corner",
             [](Case& c) {
                 c.rect = {-40, -6, 140, 9};
             }),
    };
    const CRect wholeClip{0, 0, 200, 60};
    const CRect halfClip{30, 0, 200, 60};
    const CRect inPlace{0, 0, 200, 59.5};  // not on pixel edges: cairo draws in place
    for (const CRect* clip : {&wholeClip, &halfClip}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (clip == &halfClip ? ", clipped" : ""));
            std::vector<std::uint8_t> drawn[2];
            for (int way = 0; way < 2; ++way) {
                cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 60);
                {
                    platform::CairoDrawContext context(surface);
                    for (int band = 0; band < 4; ++band) {
                        context.setFillColor(
                            CColor{200, 40, 90, static_cast<std::uint8_t>(band * 85)});
                        context.drawRect(CRect{band * 50.0, 0, band * 50.0 + 50, 60}, kDrawFilled);
                    }
                    context.clipTo(*clip);
                    if (way == 1) context.clipTo(inPlace);
                    CFontDesc font("Courier New", 11, c.style);
                    context.setFont(&font);
                    context.setFontColor(c.color);
                    context.drawString(c.text, c.rect, c.align, c.antialias);
                }
                cairo_surface_flush(surface);
                const unsigned char* data = cairo_image_surface_get_data(surface);
                drawn[way].assign(data, data + 200 * 59 * 4);  // the rows both clips leave
                cairo_surface_destroy(surface);
            }
            int largest = 0;
            int differing = 0;
            for (std::size_t i = 0; i < drawn[0].size(); ++i) {
                int difference = std::abs(drawn[0][i] - drawn[1][i]);
                largest = std::max(largest, difference);
                differing += difference != 0;
            }
            // Laid over a pixel after its glyphs are laid over transparent
            // ones, a colour rounds twice: a level at most.
            EXPECT_LE(largest, 1) << differing << " channels differ";
        }
    }
}

// Bytes that are not UTF-8 are read as Latin-1 and do not stop the drawing.
TEST(CairoDrawContext, TextThatIsNotUtf8StillDraws) {
    Canvas canvas(100, 30);
    CDrawContext& context = canvas.context();
    CFontDesc font("Courier New", 11, kNormalFace);
    context.setFont(&font);
    EXPECT_DOUBLE_EQ(context.getStringWidth("20\xB0"), context.getStringWidth("20\xC2\xB0"));
    context.drawString("\xFF\xFE 5 \xB0", CRect{0, 0, 100, 15}, kLeftText);
    context.setFillColor(kWhiteCColor);
    context.drawRect(CRect{0, 20, 10, 30}, kDrawFilled);
    canvas.read();
    EXPECT_EQ(canvas.alpha(5, 25), 255);
}

TEST(CairoWindow, NoWindowWithoutADisplayOrWithABadId) {
    mv::test::NullWindowClient client;
    void* bogus = reinterpret_cast<void*>(std::uintptr_t{0x7FFFFF01});
    EXPECT_EQ(platform::CreateChildWindow(bogus, 400, 400, client), nullptr);
}

}  // namespace
