// The draw context of either back end, off screen: where the primitives
// land on the pixel grid, how colours blend, text and bitmaps. Wine's GDI+
// draws no antialiased geometry and may round a channel differently, so the
// checks allow both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/font.h"
#include "platform/gui/platform_window.h"

namespace {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    CColor at(int x, int y) const {
        size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return CColor{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
    bool lit(int x, int y) const { return at(x, y).alpha != 0; }

    // The bounding box of the lit pixels; right and bottom exclusive, empty
    // when nothing is lit.
    CRect ink() const {
        CRect box{1e9, 1e9, -1e9, -1e9};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (lit(x, y)) {
                    box.left = std::min<double>(box.left, x);
                    box.top = std::min<double>(box.top, y);
                    box.right = std::max<double>(box.right, x + 1);
                    box.bottom = std::max<double>(box.bottom, y + 1);
                }
            }
        }
        return box;
    }
    int litCount() const {
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) count += lit(x, y);
        return count;
    }
};

::testing::AssertionResult Near(CColor actual, CColor expected, int tolerance = 1) {
    auto close = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (close(actual.red, expected.red) && close(actual.green, expected.green) &&
        close(actual.blue, expected.blue) && close(actual.alpha, expected.alpha)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "rgba(" << int(actual.red) << "," << int(actual.green) << "," << int(actual.blue)
           << "," << int(actual.alpha) << "), expected rgba(" << int(expected.red) << ","
           << int(expected.green) << "," << int(expected.blue) << "," << int(expected.alpha) << ")";
}

constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kBlue{0, 0, 255, 255};
constexpr CColor kClear{0, 0, 0, 0};

class Drawing : public ::testing::TestWithParam<std::int32_t> {
protected:
    void open(int width, int height) {
        image = platform::CreateImageContext(width, height);
        ASSERT_NE(image, nullptr);
        w = width;
        h = height;
        dc().setDrawMode(GetParam());
    }
    CDrawContext& dc() { return image->context(); }
    Pixels pixels() { return Pixels{w, h, image->rgba()}; }
    void fill(const CRect& rect, CColor color) {
        dc().setFillColor(color);
        dc().drawRect(rect, kDrawFilled);
    }

    std::unique_ptr<platform::ImageContext> image;
    int w = 0;
    int h = 0;
};

INSTANTIATE_TEST_SUITE_P(BothModes, Drawing, ::testing::Values(kCopyMode, kAntialias),
                         [](const auto& info) {
                             return std::string(info.param == kCopyMode ? "Copy" : "Antialias");
                         });

TEST(ImageContext, StartsTransparentBlackAndRefusesEmptySizes) {
    EXPECT_EQ(platform::CreateImageContext(0, 10), nullptr);
    EXPECT_EQ(platform::CreateImageContext(10, -1), nullptr);
    auto image = platform::CreateImageContext(7, 5);
    ASSERT_NE(image, nullptr);
    std::vector<std::uint8_t> bytes = image->rgba();
    ASSERT_EQ(bytes.size(), 7u * 5u * 4u);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

// Whatever the back end keeps inside, rgba() and getPoint hand out straight
// colour: (200, 100, 50) at alpha 128 comes back as itself, give or take
// the rounding.
TEST(ImageContext, HandsBackStraightColour) {
    auto image = platform::CreateImageContext(8, 4);
    ASSERT_NE(image, nullptr);
    CDrawContext& dc = image->context();
    dc.setFillColor(CColor{200, 100, 50, 128});
    dc.drawRect(CRect{0, 0, 8, 4}, kDrawFilled);
    Pixels p{8, 4, image->rgba()};
    EXPECT_TRUE(Near(p.at(3, 2), CColor{200, 100, 50, 128}));
    EXPECT_TRUE(Near(dc.getPoint(CPoint{3, 2}), CColor{200, 100, 50, 128}));
    EXPECT_EQ(dc.getPoint(CPoint{8, 0}).alpha, 0);  // outside
}

// Each context starts cleared, with a drawing state of its own, also where
// the back end keeps the pixels of the last one for the next.
TEST(ImageContext, EachStartsClearedWithAStateOfItsOwn) {
    {
        auto first = platform::CreateImageContext(8, 4);
        ASSERT_NE(first, nullptr);
        first->context().setFillColor(kWhiteCColor);
        first->context().drawRect(CRect{0, 0, 8, 4}, kDrawFilled);
    }
    auto next = platform::CreateImageContext(8, 4);
    ASSERT_NE(next, nullptr);
    std::vector<std::uint8_t> bytes = next->rgba();
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(next->context().getFillColor(), kBlackCColor);
}

TEST_P(Drawing, FilledRectangleCoversExactlyItsPixels) {
    open(130, 120);
    fill(CRect{0, 0, 120, 110}, kWhiteCColor);
    Pixels p = pixels();
    EXPECT_TRUE(Near(p.at(0, 0), kWhiteCColor, 0));
    EXPECT_TRUE(Near(p.at(119, 109), kWhiteCColor, 0));
    EXPECT_FALSE(p.lit(120, 0));
    EXPECT_FALSE(p.lit(0, 110));
    EXPECT_EQ(p.litCount(), 120 * 110);
}

TEST_P(Drawing, OnePixelLineCoversItsRow) {
    open(40, 20);
    dc().setFrameColor(kRed);
    dc().moveTo(CPoint{0, 10});
    dc().lineTo(CPoint{39, 10});
    Pixels p = pixels();
    for (int x = 1; x < 39; ++x) {
        ASSERT_TRUE(Near(p.at(x, 10), kRed, 0)) << "x " << x;
        ASSERT_FALSE(p.lit(x, 9)) << "x " << x;
        ASSERT_FALSE(p.lit(x, 11)) << "x " << x;
    }
    EXPECT_EQ(dc().getPenPosition().x, 39);
}

TEST_P(Drawing, DiagonalLineFollowsItsPath) {
    open(40, 20);
    dc().moveTo(CPoint{2, 2});
    dc().lineTo(CPoint{38, 14});  // y = 2 + (x - 2) / 3
    Pixels p = pixels();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            double onLine = 2 + (x - 2) / 3.0;
            if (x >= 3 && x <= 37 && std::abs(y - onLine) < 0.4) {
                EXPECT_TRUE(p.lit(x, y)) << x << "," << y;
            }
            if (std::abs(y - onLine) > 1.6) {
                EXPECT_FALSE(p.lit(x, y)) << x << "," << y;
            }
        }
    }
}

TEST_P(Drawing, HalfTransparentWhiteBlendsOverWhatIsThere) {
    open(20, 10);
    fill(CRect{0, 0, 10, 10}, kBlackCColor);
    fill(CRect{0, 0, 20, 10}, CColor{255, 255, 255, 128});
    Pixels p = pixels();
    CColor overBlack = p.at(5, 5);
    for (std::uint8_t channel : {overBlack.red, overBlack.green, overBlack.blue}) {
        EXPECT_TRUE(channel == 127 || channel == 128) << int(channel);
    }
    EXPECT_EQ(overBlack.alpha, 255);
    // Over nothing the pixel itself is half transparent, and rgba() is straight.
    EXPECT_TRUE(Near(p.at(15, 5), CColor{255, 255, 255, 128}));

    // A point blends as a fill does.
    dc().drawPoint(CPoint{5, 2}, CColor{255, 255, 255, 128});
    CColor point = pixels().at(5, 2);
    EXPECT_TRUE(point.red >= 190 && point.red <= 192) << int(point.red);  // 128 more of the 127
    EXPECT_EQ(point.alpha, 255);
}

TEST_P(Drawing, StrokedRectangleOutlinesItsOuterPixels) {
    open(30, 30);
    dc().setFrameColor(kRed);
    dc().setFillColor(kBlue);
    dc().drawRect(CRect{10, 10, 20, 20}, kDrawStroked);
    Pixels p = pixels();
    for (auto [x, y] : {std::pair{10, 10}, {19, 10}, {10, 19}, {19, 19}, {15, 10}, {10, 15}}) {
        EXPECT_TRUE(Near(p.at(x, y), kRed, 0)) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{15, 15}, {20, 20}, {9, 10}, {20, 15}, {15, 20}}) {
        EXPECT_FALSE(p.lit(x, y)) << x << "," << y;
    }

    dc().drawRect(CRect{0, 0, 8, 8}, kDrawFilledAndStroked);
    p = pixels();
    EXPECT_TRUE(Near(p.at(0, 0), kRed, 0));
    EXPECT_TRUE(Near(p.at(4, 4), kBlue, 0));
}

// Angles run counter-clockwise from three o'clock; a filled arc is a pie.
TEST_P(Drawing, EllipsesAndArcs) {
    struct Case {
        float start, end;
        std::pair<int, int> inside, outside;
    };
    const Case cases[] = {
        {0, 90, {30, 10}, {30, 30}},     // upper right, not lower right
        {90, 180, {10, 10}, {30, 10}},   // upper left
        {180, 270, {10, 30}, {30, 30}},  // lower left
        {315, 45, {36, 20}, {20, 4}},    // across three o'clock
        {-45, 45, {36, 20}, {4, 20}},
    };
    for (const Case& c : cases) {
        open(40, 40);
        dc().setFillColor(kBlue);
        dc().drawArc(CRect{0, 0, 40, 40}, c.start, c.end, kDrawFilled);
        Pixels p = pixels();
        EXPECT_TRUE(p.lit(c.inside.first, c.inside.second)) << c.start << ".." << c.end;
        EXPECT_FALSE(p.lit(c.outside.first, c.outside.second)) << c.start << ".." << c.end;
    }

    open(40, 40);
    dc().setFillColor(kBlue);
    dc().drawEllipse(CRect{0, 0, 40, 40}, kDrawFilled);
    dc().setFrameColor(kRed);
    dc().drawEllipse(CRect{0, 0, 40, 40}, kDrawStroked);
    Pixels p = pixels();
    EXPECT_TRUE(Near(p.at(20, 20), kBlue, 0));
    EXPECT_TRUE(p.lit(0, 20) && p.lit(39, 20) && p.lit(20, 0) && p.lit(20, 39));
    EXPECT_FALSE(p.lit(2, 2));
    EXPECT_FALSE(p.lit(37, 37));
}

TEST_P(Drawing, PointsAreSetAndReadBack) {
    open(10, 10);
    const CColor green{10, 200, 30, 255};
    dc().drawPoint(CPoint{3, 4}, green);
    EXPECT_TRUE(Near(dc().getPoint(CPoint{3, 4}), green, 0));
    EXPECT_EQ(dc().getPoint(CPoint{4, 4}), kClear);
    EXPECT_EQ(dc().getPoint(CPoint{3, 5}), kClear);
    EXPECT_EQ(dc().getPoint(CPoint{-1, 0}), kClear);
    EXPECT_EQ(dc().getPoint(CPoint{10, 0}), kClear);
    EXPECT_EQ(pixels().litCount(), 1);

    dc().drawPoint(CPoint{6, 6}, CColor{255, 0, 0, 128});
    EXPECT_TRUE(Near(dc().getPoint(CPoint{6, 6}), CColor{255, 0, 0, 128}));
}

class Text : public ::testing::Test {
protected:
    void SetUp() override {
        image = platform::CreateImageContext(200, 60);
        ASSERT_NE(image, nullptr);
        dc().setFontColor(kWhiteCColor);
    }
    CDrawContext& dc() { return image->context(); }
    void font(const char* face, double size, std::int32_t style = kNormalFace) {
        auto* description = new CFontDesc(face, size, style);
        dc().setFont(description);
        description->forget();
    }
    Pixels pixels() { return Pixels{200, 60, image->rgba()}; }

    std::unique_ptr<platform::ImageContext> image;
};

// Liberation Mono stands in for Courier New where the system lacks it, with
// the same advance: 0.6 em.
TEST_F(Text, CourierNewMeasuresAsAMonospaceFace) {
    font("Courier New", 20);
    double narrow = dc().getStringWidth("iiiiiiiiii");
    double wide = dc().getStringWidth("WWWWWWWWWW");
    EXPECT_NEAR(narrow, wide, 0.5);
    EXPECT_NEAR(wide, 120, 2);
    EXPECT_NEAR(dc().getStringWidth("ab  "), 48, 1) << "trailing blanks count";
    // UTF-8: one glyph each, not one per byte.
    EXPECT_NEAR(dc().getStringWidth("\xC3\xA9"), dc().getStringWidth("e"), 0.5);
    EXPECT_NEAR(dc().getStringWidth("\xE2\x82\xAC"), dc().getStringWidth("e"), 0.5);
    EXPECT_EQ(dc().getStringWidth(""), 0);
}

// Text is drawn as wide as it measures, aliased or not. (Wine's GDI+ rounds
// each advance to whole pixels, 7 at 11 px where Windows gives 6.6.)
TEST_F(Text, DrawnAsWideAsItMeasures) {
    font("Courier New", 11);
    double advance = dc().getStringWidth("||||||||||") / 10;
    EXPECT_NEAR(advance, 6.6, 0.5);
    for (bool antialias : {false, true}) {
        image = platform::CreateImageContext(200, 60);
        font("Courier New", 11);
        dc().drawString("||||||||||", CPoint{10, 30}, antialias);
        CRect ink = pixels().ink();
        // From the first bar to the last: nine advances and one bar.
        EXPECT_NEAR(ink.right - ink.left, 9 * advance + 1, 1.5) << "antialias " << antialias;
    }
}

TEST_F(Text, EveryFaceStyleAndSizeMeasures) {
    for (const char* face : {"Arial", "No Such Face At All"}) {
        for (std::int32_t style : {kNormalFace, kBoldFace, kItalicFace, kUnderlineFace}) {
            font(face, 14, style);
            double word = dc().getStringWidth("Hello");
            EXPECT_GT(word, 10) << face << " style " << style;
            EXPECT_GT(word, dc().getStringWidth("Hell")) << face << " style " << style;
        }
    }
    font("Arial", 14);
    double small = dc().getStringWidth("Hello");
    font("Arial", 28);
    EXPECT_NEAR(dc().getStringWidth("Hello"), 2 * small, small * 0.2);
}

TEST_F(Text, DrawnInARectangleStaysInsideIt) {
    font("Arial", 20);
    CRect box{10, 10, 50, 40};
    dc().drawString("WWWWWWWWWWWW", box, kCenterText);
    Pixels p = pixels();
    CRect ink = p.ink();
    ASSERT_GT(p.litCount(), 20);
    EXPECT_GE(ink.left, box.left);
    EXPECT_LE(ink.right, box.right);
    EXPECT_GE(ink.top, box.top);
    EXPECT_LE(ink.bottom, box.bottom);
}

TEST_F(Text, AlignedAndCentredInTheRectangle) {
    font("Arial", 20);
    struct Case {
        std::int32_t align;
        double inkCentre;
    };
    double halfWidth = dc().getStringWidth("HH") / 2;
    for (Case c : {Case{kLeftText, 20 + halfWidth}, Case{kCenterText, 100},
                   Case{kRightText, 180 - halfWidth}}) {
        image = platform::CreateImageContext(200, 60);
        font("Arial", 20);
        dc().drawString("HH", CRect{20, 0, 180, 60}, c.align);
        CRect ink = pixels().ink();
        EXPECT_NEAR((ink.left + ink.right) / 2, c.inkCentre, 3) << "align " << c.align;
        EXPECT_NEAR((ink.top + ink.bottom) / 2, 30, 4) << "align " << c.align;
    }
}

TEST_F(Text, AtAPointSitsOnTheBaseline) {
    font("Arial", 20);
    dc().drawString("H", CPoint{30, 40});
    CRect ink = pixels().ink();
    EXPECT_NEAR(ink.bottom, 40, 1);      // H stands on the baseline
    EXPECT_NEAR(ink.top, 40 - 14.3, 2);  // cap height of Arial / Liberation Sans
    EXPECT_NEAR(ink.left, 30, 3);
}

TEST_F(Text, UsesTheFontColourWithItsAlpha) {
    font("Arial", 30, kBoldFace);
    dc().setFontColor(CColor{0, 0, 255, 255});
    dc().drawString("I", CRect{0, 0, 200, 60}, kCenterText, false);
    Pixels p = pixels();
    CRect ink = p.ink();
    CColor middle = p.at(static_cast<int>((ink.left + ink.right) / 2),
                         static_cast<int>((ink.top + ink.bottom) / 2));
    EXPECT_TRUE(Near(middle, CColor{0, 0, 255, 255}, 0));
}

// Premultiplied 0xAARRGGBB words, as decoded images hold them.
PixelImage Image(int width, int height, std::vector<std::uint32_t> pixels) {
    PixelImage image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return image;
}

TEST(BitmapDrawing, BlendsWithAlphaOverOtherPixels) {
    auto image = platform::CreateImageContext(10, 10);
    ASSERT_NE(image, nullptr);
    CDrawContext& dc = image->context();
    dc.setFillColor(kBlue);
    dc.drawRect(CRect{0, 0, 10, 10}, kDrawFilled);
    auto* red = new CBitmap(Image(4, 4, std::vector<std::uint32_t>(16, 0xFFFF0000u)));
    red->drawAlphaBlend(&dc, CRect{2, 2, 6, 6}, CPoint{}, 128);
    red->forget();
    Pixels p{10, 10, image->rgba()};
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            EXPECT_TRUE(Near(p.at(x, y), inside ? CColor{128, 0, 127, 255} : kBlue))
                << x << "," << y;
        }
    }
}

// A bitmap's own alpha and the alpha it is drawn with multiply.
TEST(BitmapDrawing, BlendsRegionsWithTheirAlphaTimesTheGivenAlpha) {
    // 4×4: the left half opaque green, the right half red at alpha 128
    // (premultiplied 0x80800000).
    std::vector<std::uint32_t> words;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            words.push_back(x < 2 ? 0xFF00FF00u : 0x80800000u);
        }
    }
    auto* bitmap = new CBitmap(Image(4, 4, words));
    auto image = platform::CreateImageContext(40, 40);
    ASSERT_NE(image, nullptr);
    CDrawContext& dc = image->context();
    dc.setFillColor(kBlue);
    dc.drawRect(CRect{0, 0, 40, 40}, kDrawFilled);
    bitmap->draw(&dc, CRect{0, 0, 4, 4});
    // The right-hand column pair only, with the source offset.
    bitmap->drawAlphaBlend(&dc, CRect{10, 10, 12, 14}, CPoint{2, 0}, 255);
    bitmap->drawAlphaBlend(&dc, CRect{20, 20, 24, 24}, CPoint{}, 128);
    bitmap->forget();
    Pixels p{40, 40, image->rgba()};
    EXPECT_TRUE(Near(p.at(1, 1), CColor{0, 255, 0, 255}, 0));
    EXPECT_TRUE(Near(p.at(3, 1), CColor{128, 0, 127, 255}));  // red at 128 over blue
    EXPECT_TRUE(Near(p.at(10, 13), CColor{128, 0, 127, 255}));
    EXPECT_TRUE(Near(p.at(12, 12), kBlue, 0));  // outside the destination
    EXPECT_TRUE(Near(p.at(10, 14), kBlue, 0));
    EXPECT_TRUE(Near(p.at(21, 21), CColor{0, 128, 127, 255}));  // green at 128 over blue
    EXPECT_TRUE(Near(p.at(23, 23), CColor{64, 0, 191, 255}));   // red at 128 × 128 / 255
}

TEST(BitmapDrawing, DrawsTheRegionAtTheOffsetOneToOne) {
    auto image = platform::CreateImageContext(40, 20);
    ASSERT_NE(image, nullptr);
    CDrawContext& dc = image->context();
    dc.setFillColor(kBlackCColor);
    dc.drawRect(CRect{0, 0, 40, 20}, kDrawFilled);
    // Two green columns, then two of white at half alpha (premultiplied).
    const std::uint32_t g = 0xFF00FF00u, w = 0x80808080u;
    CBitmap bitmap(Image(4, 2, {g, g, w, w, g, g, w, w}));

    dc.drawBitmap(bitmap, CRect{10, 10, 12, 12}, CPoint{2, 0}, 255);
    dc.drawBitmap(bitmap, CRect{20, 10, 36, 20}, CPoint{}, 255);  // larger than the bitmap
    Pixels p{40, 20, image->rgba()};
    const CColor grey{128, 128, 128, 255}, green{0, 255, 0, 255};
    EXPECT_TRUE(Near(p.at(10, 10), grey));
    EXPECT_TRUE(Near(p.at(11, 11), grey));
    EXPECT_TRUE(Near(p.at(12, 10), kBlackCColor, 0));
    EXPECT_TRUE(Near(p.at(9, 10), kBlackCColor, 0));
    EXPECT_TRUE(Near(p.at(20, 10), green, 0));
    EXPECT_TRUE(Near(p.at(21, 11), green, 0));
    EXPECT_TRUE(Near(p.at(22, 10), grey));
    EXPECT_TRUE(Near(p.at(23, 11), grey));
    EXPECT_TRUE(Near(p.at(24, 10), kBlackCColor, 0));
    EXPECT_TRUE(Near(p.at(20, 12), kBlackCColor, 0));
    EXPECT_TRUE(Near(p.at(20, 9), kBlackCColor, 0));
}

}  // namespace
