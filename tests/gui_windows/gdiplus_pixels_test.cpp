// What the GDI+ context writes into its pixels itself (fills of whole pixels
// and points at any alpha, images at any alpha, antialiased lines one pixel
// wide) against GDI+'s own drawing of the same primitive in the same state,
// over pixels of every kind (opaque, translucent, empty): every channel
// within 10 levels. Texts in rectangles are laid from the pictures GDI+
// drew of them, kept for the process; each must match GDI+ drawing it in
// place, also where a kept picture of the same text differs in one thing. Wine's GDI+ draws no
// antialiased geometry, so a line's reference is GDI+'s drawing of it 32 times as fine, each pixel
// the share of its sub-pixels the line covers, laid over the pixel by GDI+.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/font.h"
#include "platform/gui/win32/gdiplus_context.h"

namespace {

namespace gdip = platform::win32::gdip;
using Gdiplus::REAL;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kTolerance = 10;

// Whole pixels left to right - 1, top to bottom - 1.
struct PixelClip {
    int left, top, right, bottom;
};

// A valid premultiplied pixel of a fixed pattern: opaque in some blocks,
// empty in others, translucent elsewhere.
std::uint32_t BackgroundPixel(int x, int y) {
    std::uint32_t seed = static_cast<std::uint32_t>(x * 7919 + y * 104729) * 2654435761u;
    int block = (x / 8 + y / 8) % 3;
    std::uint32_t alpha = block == 0 ? 255 : block == 1 ? 0 : seed >> 24;
    std::uint32_t pixel = alpha << 24;
    for (int shift : {0, 8, 16}) {
        pixel |= (alpha ? (seed >> shift) % (alpha + 1) : 0) << shift;
    }
    return pixel;
}

// Premultiplied pixels holding the background, and a GDI+ graphics over
// them in the state the context draws in (pixel centres on whole
// coordinates), clipped where asked.
struct Surface {
    explicit Surface(std::optional<PixelClip> clip = std::nullopt) : pixels(kWidth * kHeight) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = BackgroundPixel(x, y);
        }
        gdip::GdipCreateBitmapFromScan0(kWidth, kHeight, kWidth * 4, PixelFormat32bppPARGB,
                                        reinterpret_cast<BYTE*>(pixels.data()), &bitmap);
        gdip::GdipGetImageGraphicsContext(bitmap, &graphics);
        gdip::GdipSetPageUnit(graphics, Gdiplus::UnitPixel);
        gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeNone);
        if (clip) {
            gdip::GdipSetClipRect(graphics, clip->left - 0.5f, clip->top - 0.5f,
                                  static_cast<REAL>(clip->right - clip->left),
                                  static_cast<REAL>(clip->bottom - clip->top),
                                  Gdiplus::CombineModeReplace);
        }
    }
    ~Surface() {
        gdip::GdipDeleteGraphics(graphics);
        gdip::GdipDisposeImage(bitmap);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // A context over the pixels, clipped where asked; draw runs with it.
    template <typename Draw>
    void drawOwn(std::optional<PixelClip> clip, Draw draw) {
        platform::win32::GdiplusDrawContext context(reinterpret_cast<std::uint8_t*>(pixels.data()),
                                                    kWidth, kHeight, kWidth * 4);
        if (clip) context.clipToPixels(clip->left, clip->top, clip->right, clip->bottom);
        draw(context);
        context.flush();
    }

    void fill(CColor color, REAL x, REAL y, REAL width, REAL height) {
        Gdiplus::GpSolidFill* brush = nullptr;
        gdip::GdipCreateSolidFill(platform::win32::ToArgb(color), &brush);
        gdip::GdipFillRectangle(graphics, brush, x, y, width, height);
        gdip::GdipDeleteBrush(brush);
    }

    void flush() { gdip::GdipFlush(graphics, Gdiplus::FlushIntentionSync); }

    std::vector<std::uint32_t> pixels;
    Gdiplus::GpBitmap* bitmap = nullptr;
    Gdiplus::GpGraphics* graphics = nullptr;
};

// The first pixel and channel where two surfaces differ by more than the
// tolerance, or success.
::testing::AssertionResult WithinTolerance(const Surface& drawn, const Surface& expected) {
    for (std::size_t i = 0; i < drawn.pixels.size(); ++i) {
        for (int shift : {0, 8, 16, 24}) {
            int a = static_cast<int>(drawn.pixels[i] >> shift & 0xFF);
            int b = static_cast<int>(expected.pixels[i] >> shift & 0xFF);
            if (std::abs(a - b) > kTolerance) {
                return ::testing::AssertionFailure()
                       << "pixel (" << i % kWidth << ", " << i / kWidth << ") channel " << shift / 8
                       << ": " << a << ", GDI+ " << b;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class DirectPixels : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.started()); }
    platform::win32::GdiplusSession session;
};

struct FillCase {
    const char* what;
    CRect rect;
    std::uint8_t alpha;
    std::optional<PixelClip> clip;
};

TEST_F(DirectPixels, FillsOfWholePixelsAtAnyAlpha) {
    const PixelClip update{10, 7, 50, 30};
    const FillCase cases[] = {
        {"the whole surface, opaque", {0, 0, kWidth, kHeight}, 255, std::nullopt},
        {"inside, half opaque", {3, 2, 41, 27}, 128, std::nullopt},
        {"inside, faint", {3, 2, 41, 27}, 13, std::nullopt},
        {"inside, nearly opaque", {3, 2, 41, 27}, 242, std::nullopt},
        {"beyond every edge", {-5, -3, 90, 60}, 77, std::nullopt},
        {"an update area", {0, 0, kWidth, kHeight}, 200, update},
        {"across an update area", {2, 5, 17, 40}, 128, update},
        {"a clip beyond the edges", {2, 2, 38, 28}, 128, PixelClip{-4, -3, 90, 60}},
        {"of one pixel", {20, 20, 21, 21}, 128, std::nullopt},
        {"empty", {5, 5, 5, 9}, 128, std::nullopt},
    };
    for (const FillCase& fill : cases) {
        const CColor color{200, 100, 50, fill.alpha};
        Surface drawn, expected(fill.clip);
        drawn.drawOwn(fill.clip, [&](CDrawContext& context) {
            context.setFillColor(color);
            context.drawRect(fill.rect, kDrawFilled);
        });
        if (!fill.rect.isEmpty()) {
            // A filled area from 0 to 3 covers pixels 0..2, whose centres lie
            // at 0, 1 and 2.
            expected.fill(color, static_cast<REAL>(fill.rect.left - 0.5),
                          static_cast<REAL>(fill.rect.top - 0.5),
                          static_cast<REAL>(fill.rect.getWidth()),
                          static_cast<REAL>(fill.rect.getHeight()));
        }
        expected.flush();
        EXPECT_TRUE(WithinTolerance(drawn, expected)) << fill.what;
    }
}

// A point is the pixel whose centre is nearest; one outside is not drawn.
TEST_F(DirectPixels, PointsAtAnyAlpha) {
    Surface drawn, expected;
    const CPoint points[] = {{3, 4}, {10.6, 20.4}, {kWidth - 1, kHeight - 1}, {-1, 5}, {5, 1e300}};
    drawn.drawOwn(std::nullopt, [&](CDrawContext& context) {
        for (std::uint8_t alpha : {255, 128, 9}) {
            for (const CPoint& point : points) {
                context.drawPoint(CPoint{point.x + alpha % 7, point.y}, CColor{10, 200, 30, alpha});
            }
        }
    });
    for (std::uint8_t alpha : {255, 128, 9}) {
        for (const CPoint& point : points) {
            if (std::abs(point.y) < kHeight * 2) {
                expected.fill(CColor{10, 200, 30, alpha},
                              static_cast<REAL>(std::floor(point.x + alpha % 7 + 0.5) - 0.5),
                              static_cast<REAL>(std::floor(point.y + 0.5) - 0.5), 1, 1);
            }
        }
    }
    expected.flush();
    EXPECT_TRUE(WithinTolerance(drawn, expected));
}

// A 9 × 7 image whose pixels are all different, with opaque, translucent
// and empty ones.
PixelImage TestImage() {
    PixelImage image{9, 7, std::vector<std::uint32_t>(63)};
    for (int i = 0; i < 63; ++i) {
        image.pixels[i] = BackgroundPixel(i * 3, i / 9 * 5);
        if (i % 4 == 0) image.pixels[i] |= 0xFF000000u;
    }
    image.pixels[0] = 0;
    return image;
}

struct ImageCase {
    const char* what;
    int x, y;              // where the image's top-left goes
    int width, height;     // of the destination
    int sourceX, sourceY;  // within the image
    std::uint8_t alpha;
    std::optional<PixelClip> clip;
};

TEST_F(DirectPixels, ImagesAtAnyAlpha) {
    const PixelClip update{10, 7, 50, 30};
    const ImageCase cases[] = {
        {"inside", 3, 2, 9, 7, 0, 0, 255, std::nullopt},
        {"inside, half opaque", 3, 2, 9, 7, 0, 0, 128, std::nullopt},
        {"inside, faint", 30, 20, 9, 7, 0, 0, 20, std::nullopt},
        {"from an offset", 3, 2, 5, 4, 2, 1, 200, std::nullopt},
        {"larger than the image", 3, 2, 30, 30, 0, 0, 255, std::nullopt},
        {"beyond the top-left corner", -2, -1, 9, 7, 0, 0, 255, std::nullopt},
        {"beyond the bottom-right corner", 60, 44, 9, 7, 0, 0, 128, std::nullopt},
        {"across an update area", 6, 4, 9, 7, 0, 0, 255, update},
        {"outside an update area", 0, 0, 9, 6, 0, 0, 255, update},
    };
    const PixelImage image = TestImage();
    for (const ImageCase& draw : cases) {
        Surface drawn, expected;
        drawn.drawOwn(draw.clip, [&](CDrawContext& context) {
            context.drawBitmap(
                CBitmap(image),
                CRect{static_cast<double>(draw.x), static_cast<double>(draw.y),
                      static_cast<double>(draw.x + draw.width),
                      static_cast<double>(draw.y + draw.height)},
                CPoint{static_cast<double>(draw.sourceX), static_cast<double>(draw.sourceY)},
                draw.alpha);
        });
        // The same through GDI+ alone: image pixels on whole device pixels.
        Gdiplus::GpGraphics* graphics = expected.graphics;
        gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHalf);
        gdip::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeNearestNeighbor);
        if (draw.clip) {
            gdip::GdipSetClipRectI(graphics, draw.clip->left, draw.clip->top,
                                   draw.clip->right - draw.clip->left,
                                   draw.clip->bottom - draw.clip->top, Gdiplus::CombineModeReplace);
        }
        Gdiplus::GpBitmap* source = nullptr;
        gdip::GdipCreateBitmapFromScan0(
            image.width, image.height, image.width * 4, PixelFormat32bppPARGB,
            reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(image.pixels.data())), &source);
        Gdiplus::GpImageAttributes* attributes = nullptr;
        gdip::GdipCreateImageAttributes(&attributes);
        Gdiplus::ColorMatrix matrix = {};
        for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1.0f;
        matrix.m[3][3] = draw.alpha / 255.0f;
        gdip::GdipSetImageAttributesColorMatrix(attributes, Gdiplus::ColorAdjustTypeBitmap, TRUE,
                                                &matrix, nullptr, Gdiplus::ColorMatrixFlagsDefault);
        int width = std::min(draw.width, image.width - draw.sourceX);
        int height = std::min(draw.height, image.height - draw.sourceY);
        gdip::GdipDrawImageRectRectI(graphics, source, draw.x, draw.y, width, height, draw.sourceX,
                                     draw.sourceY, width, height, Gdiplus::UnitPixel, attributes,
                                     nullptr, nullptr);
        expected.flush();
        gdip::GdipDisposeImageAttributes(attributes);
        gdip::GdipDisposeImage(source);
        EXPECT_TRUE(WithinTolerance(drawn, expected)) << draw.what;
    }
}

struct Segment {
    CPoint from;
    CPoint to;
    CColor color;
};

// GDI+'s antialiased stroke of a segment, one pixel wide with square caps,
// as wine does not draw it: the segment drawn aliased on a grid 32 times as
// fine, each pixel then covered by the colour at the share of its
// sub-pixels the stroke covers, laid over it by GDI+.
class FineStroke {
public:
    FineStroke() : fine(static_cast<std::size_t>(kWidth) * kFine * kHeight * kFine) {
        gdip::GdipCreateBitmapFromScan0(kWidth * kFine, kHeight * kFine, kWidth * kFine * 4,
                                        PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(fine.data()),
                                        &bitmap);
        gdip::GdipGetImageGraphicsContext(bitmap, &graphics);
        gdip::GdipSetPageUnit(graphics, Gdiplus::UnitPixel);
        // Sub-pixel k covers k to k + 1: pixel x covers x × 32 to x × 32 + 32.
        gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHalf);
        gdip::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeNone);
        gdip::GdipCreatePen1(0xFFFFFFFFu, kFine, Gdiplus::UnitPixel, &pen);
        gdip::GdipSetPenStartCap(pen, Gdiplus::LineCapSquare);
        gdip::GdipSetPenEndCap(pen, Gdiplus::LineCapSquare);
    }
    ~FineStroke() {
        gdip::GdipDeletePen(pen);
        gdip::GdipDeleteGraphics(graphics);
        gdip::GdipDisposeImage(bitmap);
    }

    void draw(Surface& surface, const Segment& segment) {
        std::fill(fine.begin(), fine.end(), 0u);
        // Pixel centres at whole coordinates, as the context has them.
        auto fineOf = [](double coordinate) {
            return static_cast<REAL>((coordinate + 0.5) * kFine);
        };
        gdip::GdipDrawLine(graphics, pen, fineOf(segment.from.x), fineOf(segment.from.y),
                           fineOf(segment.to.x), fineOf(segment.to.y));
        gdip::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                int covered = coveredSubPixels(x, y);
                if (covered == 0) continue;
                CColor color = segment.color;
                color.alpha = static_cast<std::uint8_t>(
                    std::lround(segment.color.alpha * covered / double(kFine * kFine)));
                surface.fill(color, x - 0.5f, y - 0.5f, 1, 1);
            }
        }
    }

private:
    static constexpr int kFine = 32;

    int coveredSubPixels(int x, int y) const {
        int covered = 0;
        for (int row = y * kFine; row < (y + 1) * kFine; ++row) {
            const std::uint32_t* pixels =
                fine.data() + static_cast<std::size_t>(row) * kWidth * kFine;
            for (int column = x * kFine; column < (x + 1) * kFine; ++column) {
                covered += pixels[column] != 0;
            }
        }
        return covered;
    }

    std::vector<std::uint32_t> fine;
    Gdiplus::GpBitmap* bitmap = nullptr;
    Gdiplus::GpGraphics* graphics = nullptr;
    Gdiplus::GpPen* pen = nullptr;
};

struct LineCase {
    const char* what;
    std::vector<Segment> segments;
    std::optional<PixelClip> clip;
    bool leftToGdiplus = false;  // one segment that GDI+ draws as it does
};

TEST_F(DirectPixels, AntialiasedThinLines) {
    const CColor white{255, 255, 255, 127};
    const CColor red{255, 0, 0, 127};
    const CColor ceiling{127, 127, 0, 242};
    const CColor frame{255, 0, 0, 255};
    // A stretch of a trace as the meter draws it, scaled to the surface.
    std::vector<Segment> trace;
    const double heights[] = {40, 38.5, 12.25, 30, 29.75, 5, 44, 43, 20.5, 21, 33.3};
    for (int k = 0; k + 1 < 11; ++k) {
        trace.push_back(Segment{{k * 6.3, heights[k]}, {(k + 1) * 6.3, heights[k + 1]}, white});
    }
    const LineCase cases[] = {
        {"level and upright, opaque, as the frame",
         {{{0, 0}, {63, 0}, frame},
          {{63, 0}, {63, 47}, frame},
          {{63, 47}, {0, 47}, frame},
          {{0, 47}, {0, 0}, frame}},
         std::nullopt},
        {"level, nearly opaque, as a ceiling", {{{10, 15}, {60, 15}, ceiling}}, std::nullopt},
        {"level and upright between pixels",
         {{{3.5, 10.25}, {40.75, 10.25}, white}, {{20.3, 2.5}, {20.3, 40.6}, red}},
         std::nullopt},
        {"shallow and steep slants",
         {{{2, 3}, {60, 20}, white}, {{5, 45}, {12, 2}, red}, {{30.4, 40.2}, {61.7, 8.9}, white}},
         std::nullopt},
        {"short slants",
         {{{10, 10}, {10.6, 10.3}, white}, {{20, 20}, {21, 22}, red}},
         std::nullopt},
        {"beyond the surface's edges",
         {{{-10, -5}, {30, 25}, white}, {{50, 40}, {80, 60}, red}, {{-3, 30}, {70, 30}, red}},
         std::nullopt},
        {"across an update area", trace, PixelClip{10, 7, 50, 30}},
        {"a trace", trace, std::nullopt},
        {"of no length", {{{10, 10}, {10, 10}, white}}, std::nullopt, true},
        {"slanted, opaque", {{{2, 3}, {60, 20}, frame}}, std::nullopt, true},
    };
    FineStroke stroke;
    for (const LineCase& line : cases) {
        Surface drawn, expected(line.clip);
        drawn.drawOwn(line.clip, [&](CDrawContext& context) {
            context.setDrawMode(kAntialias);
            for (const Segment& segment : line.segments) {
                context.setFrameColor(segment.color);
                context.moveTo(segment.from);
                context.lineTo(segment.to);
            }
        });
        if (line.leftToGdiplus) {
            const Segment& segment = line.segments.front();
            Gdiplus::GpPen* pen = nullptr;
            gdip::GdipCreatePen1(platform::win32::ToArgb(segment.color), 1, Gdiplus::UnitPixel,
                                 &pen);
            gdip::GdipSetSmoothingMode(expected.graphics, Gdiplus::SmoothingModeAntiAlias);
            gdip::GdipDrawLine(expected.graphics, pen, static_cast<REAL>(segment.from.x),
                               static_cast<REAL>(segment.from.y), static_cast<REAL>(segment.to.x),
                               static_cast<REAL>(segment.to.y));
            gdip::GdipDeletePen(pen);
        } else {
            for (const Segment& segment : line.segments) stroke.draw(expected, segment);
        }
        expected.flush();
        EXPECT_TRUE(WithinTolerance(drawn, expected)) << line.what;
    }
}

struct TextCase {
    const char* what;
    const char* text;
    CRect rect;
    CColor color;
    std::int32_t style;
    std::int32_t align;
    bool antialias;
    std::optional<PixelClip> clip;
};

// GDI+'s own drawing of a text in a rectangle, in the state the context
// draws it in: typographic layout that neither wraps nor clips, the line
// centred down the rectangle and clipped to it.
void DrawTextWithGdiplus(Surface& surface, const TextCase& text) {
    Gdiplus::GpFontFamily* family = nullptr;
    if (gdip::GdipCreateFontFamilyFromName(L"Courier New", nullptr, &family) != Gdiplus::Ok) {
        gdip::GdipCreateFontFamilyFromName(L"Liberation Mono", nullptr, &family);
    }
    Gdiplus::GpFont* font = nullptr;
    gdip::GdipCreateFont(family, 11, text.style, Gdiplus::UnitPixel, &font);
    Gdiplus::GpStringFormat* typographic = nullptr;
    Gdiplus::GpStringFormat* format = nullptr;
    gdip::GdipStringFormatGetGenericTypographic(&typographic);
    gdip::GdipCloneStringFormat(typographic, &format);
    gdip::GdipSetStringFormatFlags(format, Gdiplus::StringFormatFlagsNoWrap |
                                               Gdiplus::StringFormatFlagsNoClip |
                                               Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    gdip::GdipSetStringFormatAlign(format,
                                   text.align == kCenterText  ? Gdiplus::StringAlignmentCenter
                                   : text.align == kRightText ? Gdiplus::StringAlignmentFar
                                                              : Gdiplus::StringAlignmentNear);
    gdip::GdipSetStringFormatLineAlign(format, Gdiplus::StringAlignmentCenter);
    gdip::GdipSetTextRenderingHint(surface.graphics,
                                   text.antialias ? Gdiplus::TextRenderingHintAntiAlias
                                                  : Gdiplus::TextRenderingHintSingleBitPerPixel);
    const CRect& r = text.rect;
    gdip::GdipSetClipRect(surface.graphics, static_cast<REAL>(r.left - 0.5),
                          static_cast<REAL>(r.top - 0.5), static_cast<REAL>(r.getWidth()),
                          static_cast<REAL>(r.getHeight()), Gdiplus::CombineModeIntersect);
    Gdiplus::GpSolidFill* brush = nullptr;
    gdip::GdipCreateSolidFill(platform::win32::ToArgb(text.color), &brush);
    std::wstring wide(text.text, text.text + std::char_traits<char>::length(text.text));
    Gdiplus::RectF layout(static_cast<REAL>(r.left), static_cast<REAL>(r.top),
                          static_cast<REAL>(r.getWidth()), static_cast<REAL>(r.getHeight()));
    gdip::GdipDrawString(surface.graphics, wide.c_str(), static_cast<INT>(wide.size()), font,
                         &layout, format, brush);
    surface.flush();
    gdip::GdipDeleteBrush(brush);
    gdip::GdipDeleteStringFormat(format);
    gdip::GdipDeleteFont(font);
    gdip::GdipDeleteFontFamily(family);
}

TEST_F(DirectPixels, TextsFromTheirKeptPictures) {
    const CColor yellow{255, 255, 0, 127};
    const CColor blue{0, 127, 242, 127};
    const CRect box{4, 10, 60, 25};
    const TextCase cases[] = {
        {"as the legend", "LEFT = White", box, yellow, kNormalFace, kLeftText, true, std::nullopt},
        {"the same again", "LEFT = White", box, yellow, kNormalFace, kLeftText, true, std::nullopt},
        {"in another colour", "LEFT = White", box, blue, kNormalFace, kLeftText, true,
         std::nullopt},
        {"opaque", "LEFT = White", box, CColor{255, 255, 0, 255}, kNormalFace, kLeftText, true,
         std::nullopt},
        {"elsewhere in the pixel",
         "LEFT = White",
         {4.5, 10.25, 60.5, 25.25},
         yellow,
         kNormalFace,
         kLeftText,
         true,
         std::nullopt},
        {"a whole pixel on",
         "LEFT = White",
         {5, 11, 61, 26},
         yellow,
         kNormalFace,
         kLeftText,
         true,
         std::nullopt},
        {"in a taller rectangle",
         "LEFT = White",
         {4, 10, 60, 40},
         yellow,
         kNormalFace,
         kLeftText,
         true,
         std::nullopt},
        {"another text", "RIGHT = Red", box, yellow, kNormalFace, kLeftText, true, std::nullopt},
        {"bold", "LEFT = White", box, yellow, kBoldFace, kLeftText, true, std::nullopt},
        {"underlined", "LEFT = White", box, yellow, kUnderlineFace, kLeftText, true, std::nullopt},
        {"centred", "LEFT = White", box, yellow, kNormalFace, kCenterText, true, std::nullopt},
        {"aliased", "LEFT = White", box, yellow, kNormalFace, kLeftText, false, std::nullopt},
        {"across an update area", "LEFT = White", box, yellow, kNormalFace, kLeftText, true,
         PixelClip{20, 14, 50, 30}},
        {"cut by its rectangle",
         "LEFT = White and more",
         {4, 30, 40, 45},
         yellow,
         kNormalFace,
         kRightText,
         true,
         std::nullopt},
        {"beyond the top-left corner",
         "LEFT = White",
         {-20, -6, 30, 9},
         yellow,
         kNormalFace,
         kLeftText,
         true,
         std::nullopt},
    };
    for (const TextCase& text : cases) {
        Surface drawn, expected(text.clip);
        drawn.drawOwn(text.clip, [&](CDrawContext& context) {
            auto* font = new CFontDesc("Courier New", 11, text.style);
            context.setFont(font);
            font->forget();
            context.setFontColor(text.color);
            context.setDrawMode(text.antialias ? kAntialias : kCopyMode);
            context.drawString(text.text, text.rect, text.align, text.antialias);
        });
        DrawTextWithGdiplus(expected, text);
        EXPECT_NE(expected.pixels, Surface().pixels) << text.what << ": no text drawn";
        EXPECT_TRUE(WithinTolerance(drawn, expected)) << text.what;
    }
}

// The kept pictures stay within their bound, the least recently used
// going first; one too large for the store is drawn but not kept.
TEST(TextPictures, BoundedLeastRecentlyUsedFirst) {
    using platform::TextPicture;
    using platform::win32::TextInRect;
    const std::size_t quarter = platform::kMostTextPicturePixels / 4 - 16;
    auto key = [](int n) {
        return TextInRect{{L"bound " + std::to_wstring(n), "Arial", 11, 0}, 0, true, 0, 1, 1, 0, 0};
    };
    auto picture = [](std::size_t pixels) {
        return std::make_shared<const TextPicture>(
            TextPicture{0, 0, static_cast<int>(pixels), 1, std::vector<std::uint32_t>(pixels)});
    };
    for (int n = 0; n < 4; ++n) platform::win32::KeepTextPicture(key(n), picture(quarter));
    EXPECT_NE(platform::win32::FindTextPicture(key(0)), nullptr);  // now the most recent
    platform::win32::KeepTextPicture(key(4), picture(quarter));
    EXPECT_NE(platform::win32::FindTextPicture(key(0)), nullptr);
    EXPECT_EQ(platform::win32::FindTextPicture(key(1)), nullptr);
    EXPECT_NE(platform::win32::FindTextPicture(key(4)), nullptr);
    platform::win32::KeepTextPicture(key(5), picture(quarter + 1));
    EXPECT_EQ(platform::win32::FindTextPicture(key(5)), nullptr);
    EXPECT_NE(platform::win32::FindTextPicture(key(4)), nullptr);
}

}  // namespace
