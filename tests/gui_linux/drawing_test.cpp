// The Linux back end's primitives, drawn off-screen and read back as the
// straight RGBA bytes a render hands out. No display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/platform_window.h"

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

TEST(CairoImageContext, StartsTransparentAndHandsBackStraightColour) {
    EXPECT_EQ(platform::CreateImageContext(0, 10), nullptr);
    Canvas canvas(8, 4);
    ASSERT_NE(canvas.image, nullptr);
    canvas.read();
    ASSERT_EQ(canvas.bytes.size(), 8u * 4u * 4u);
    for (std::uint8_t byte : canvas.bytes) {
        ASSERT_EQ(byte, 0);
    }
    // Premultiplied inside, straight outside: (200, 100, 50) at alpha 128
    // comes back as itself, give or take the rounding.
    canvas.context().setFillColor(CColor{200, 100, 50, 128});
    canvas.context().drawRect(CRect{0, 0, 8, 4}, kDrawFilled);
    canvas.read();
    Rgba pixel = canvas.at(3, 2);
    EXPECT_NEAR(pixel.r, 200, 1);
    EXPECT_NEAR(pixel.g, 100, 1);
    EXPECT_NEAR(pixel.b, 50, 1);
    EXPECT_EQ(pixel.a, 128);
    CColor read = canvas.context().getPoint(CPoint{3, 2});
    EXPECT_NEAR(read.red, 200, 1);
    EXPECT_EQ(read.alpha, 128);
    EXPECT_EQ(canvas.context().getPoint(CPoint{8, 0}).alpha, 0);  // outside
}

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

TEST(CairoDrawContext, RectanglesCoverTheirPixels) {
    Canvas canvas(200, 200);
    CDrawContext& context = canvas.context();
    context.setFillColor(CColor{0, 0, 255, 255});
    context.drawRect(CRect{0, 0, 120, 110}, kDrawFilled);
    context.setFrameColor(CColor{0, 255, 0, 255});
    context.drawRect(CRect{130, 130, 150, 140}, kDrawStroked);
    canvas.read();
    EXPECT_EQ(canvas.at(119, 109).b, 255);
    EXPECT_EQ(canvas.alpha(120, 50), 0);
    EXPECT_EQ(canvas.alpha(50, 110), 0);
    // The outline is the outermost ring of pixels inside the rectangle.
    for (auto [x, y] : {std::pair{130, 130}, {149, 130}, {130, 139}, {149, 139}, {140, 130}}) {
        EXPECT_EQ(canvas.at(x, y).g, 255) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{131, 131}, {140, 135}, {150, 135}, {140, 140}, {129, 135}}) {
        EXPECT_EQ(canvas.alpha(x, y), 0) << x << "," << y;
    }
}

TEST(CairoDrawContext, ColoursWithAlphaBlendOverWhatIsThere) {
    Canvas canvas(20, 20);
    CDrawContext& context = canvas.context();
    context.setFillColor(kBlackCColor);
    context.drawRect(CRect{0, 0, 20, 20}, kDrawFilled);
    context.setFillColor(CColor{255, 255, 255, 128});
    context.drawRect(CRect{0, 0, 10, 20}, kDrawFilled);
    context.drawPoint(CPoint{15, 5}, CColor{255, 255, 255, 128});
    canvas.read();
    for (auto [x, y] : {std::pair{5, 5}, {15, 5}}) {
        Rgba grey = canvas.at(x, y);
        EXPECT_GE(grey.r, 127);
        EXPECT_LE(grey.r, 128);
        EXPECT_EQ(grey.g, grey.r);
        EXPECT_EQ(grey.b, grey.r);
        EXPECT_EQ(grey.a, 255);
    }
    EXPECT_EQ(canvas.at(15, 10).r, 0);
}

TEST(CairoDrawContext, EllipsesAndArcsKeepToTheirRectangleAndAngles) {
    Canvas canvas(100, 100);
    CDrawContext& context = canvas.context();
    context.setFillColor(kWhiteCColor);
    context.drawEllipse(CRect{0, 0, 40, 40}, kDrawFilled);
    // 0 to 90 degrees counter-clockwise from the x axis: the upper right quarter.
    context.drawArc(CRect{50, 50, 100, 100}, 0, 90, kDrawFilled);
    canvas.read();
    EXPECT_EQ(canvas.alpha(20, 20), 255);
    EXPECT_EQ(canvas.alpha(1, 1), 0);      // a corner of the box
    EXPECT_EQ(canvas.alpha(85, 65), 255);  // upper right of the arc's centre
    EXPECT_EQ(canvas.alpha(65, 65), 0);    // upper left
    EXPECT_EQ(canvas.alpha(85, 85), 0);    // lower right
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

// Where the text goes: aligned in the rectangle, centred on the font size;
// at a point the baseline is the point's y.
TEST(CairoDrawContext, TextIsPlacedByAlignmentAndBaseline) {
    auto inkBounds = [](Canvas& canvas) {
        canvas.read();
        CRect ink{1e9, 1e9, -1, -1};
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                if (canvas.alpha(x, y) > 0) {
                    ink = CRect{std::min(ink.left, double(x)), std::min(ink.top, double(y)),
                                std::max(ink.right, x + 1.0), std::max(ink.bottom, y + 1.0)};
                }
            }
        }
        return ink;
    };
    CFontDesc font("Courier New", 20, kNormalFace);
    const CRect box{0, 0, 200, 60};
    struct Case {
        std::int32_t align;
        double inkCentre;
    } cases[] = {{kLeftText, 0 + 3 * 12.0 / 2}, {kCenterText, 100}, {kRightText, 200 - 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        Canvas canvas(200, 60);
        canvas.context().setFont(&font);
        canvas.context().drawString("HHH", box, c.align);
        CRect ink = inkBounds(canvas);
        EXPECT_NEAR((ink.left + ink.right) / 2, c.inkCentre, 2.5);
        // Capitals come out about in the middle of the rectangle's height.
        EXPECT_NEAR((ink.top + ink.bottom) / 2, 30, 3);
    }
    Canvas canvas(200, 60);
    canvas.context().setFont(&font);
    canvas.context().drawString("HHH", CPoint{10, 40});
    CRect ink = inkBounds(canvas);
    EXPECT_EQ(ink.bottom, 40);
    EXPECT_NEAR(ink.left, 10, 2);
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

TEST(CairoDrawContext, BitmapsBlendRegionsWithTheirAlphaTimesTheGivenAlpha) {
    // 4×4: the left half opaque green, the right half red at alpha 128
    // (premultiplied 0x80800000).
    PixelImage image;
    image.width = 4;
    image.height = 4;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            image.pixels.push_back(x < 2 ? 0xFF00FF00u : 0x80800000u);
        }
    }
    auto* bitmap = new CBitmap(image);
    Canvas canvas(40, 40);
    CDrawContext& context = canvas.context();
    context.setFillColor(CColor{0, 0, 255, 255});
    context.drawRect(CRect{0, 0, 40, 40}, kDrawFilled);
    bitmap->draw(&context, CRect{0, 0, 4, 4});
    // The right-hand column pair only, with the source offset.
    bitmap->drawAlphaBlend(&context, CRect{10, 10, 12, 14}, CPoint{2, 0}, 255);
    bitmap->drawAlphaBlend(&context, CRect{20, 20, 24, 24}, CPoint{}, 128);
    canvas.read();
    Rgba green = canvas.at(1, 1);
    EXPECT_EQ(green.g, 255);
    EXPECT_EQ(green.b, 0);
    Rgba halfRed = canvas.at(3, 1);  // red at 128 over blue
    EXPECT_NEAR(halfRed.r, 128, 1);
    EXPECT_NEAR(halfRed.b, 127, 1);
    EXPECT_NEAR(canvas.at(10, 13).r, 128, 1);
    EXPECT_EQ(canvas.at(12, 12).b, 255);  // outside the destination
    EXPECT_EQ(canvas.at(10, 14).b, 255);
    Rgba halfGreen = canvas.at(21, 21);  // green at 128 over blue
    EXPECT_NEAR(halfGreen.g, 128, 1);
    EXPECT_NEAR(halfGreen.b, 127, 1);
    Rgba quarterRed = canvas.at(23, 23);  // red at 128 × 128 / 255 over blue
    EXPECT_NEAR(quarterRed.r, 64, 1);
    EXPECT_NEAR(quarterRed.b, 191, 1);
    bitmap->forget();
}

TEST(CairoWindow, NoWindowWithoutADisplayOrWithABadId) {
    struct Client : platform::WindowClient {
        void paint(CDrawContext&, const CRect&) override {}
        CMouseEventResult mouseDown(CPoint, std::int32_t) override { return kMouseEventHandled; }
        void mouseUp(CPoint, std::int32_t) override {}
        void mouseMoved(CPoint, std::int32_t) override {}
    } client;
    void* bogus = reinterpret_cast<void*>(std::uintptr_t{0x7FFFFF01});
    EXPECT_EQ(platform::CreateChildWindow(bogus, 400, 400, client), nullptr);
}

}  // namespace
