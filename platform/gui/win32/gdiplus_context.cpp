#include "platform/gui/win32/gdiplus_context.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/rgba_rows.h"

namespace platform::win32 {

namespace {

using Gdiplus::GpBitmap;
using Gdiplus::GpImageAttributes;
using Gdiplus::GpPen;
using Gdiplus::GpSolidFill;
using Gdiplus::REAL;

struct ImageDeleter {
    void operator()(GpBitmap* image) const { gdip::GdipDisposeImage(image); }
};
struct AttributesDeleter {
    void operator()(GpImageAttributes* attributes) const {
        gdip::GdipDisposeImageAttributes(attributes);
    }
};

REAL F(double value) {
    return static_cast<REAL>(value);
}

int Pixel(double coordinate) {
    return static_cast<int>(std::floor(coordinate + 0.5));
}

// Pixel centres lie on integer coordinates (PixelOffsetModeNone). A filled
// area from 0 to 120 must cover pixels 0..119, so fills move half a pixel up
// and left; a 1-pixel outline of the same rectangle runs through the centres
// of its first and last pixels (0 and 119).
struct Boxes {
    REAL fillX, fillY, fillWidth, fillHeight;
    REAL strokeX, strokeY, strokeWidth, strokeHeight;
};

Boxes BoxesOf(const CRect& rect) {
    double width = rect.getWidth();
    double height = rect.getHeight();
    return Boxes{F(rect.left - 0.5),
                 F(rect.top - 0.5),
                 F(width),
                 F(height),
                 F(rect.left),
                 F(rect.top),
                 F(std::max(0.0, width - 1)),
                 F(std::max(0.0, height - 1))};
}

bool IsWhole(double value) {
    return value == std::floor(value);
}

bool Fills(std::int32_t style) {
    return style == kDrawFilled || style == kDrawFilledAndStroked;
}

bool Strokes(std::int32_t style) {
    return style == kDrawStroked || style == kDrawFilledAndStroked;
}

bool IsMonospaceName(std::string name) {
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* face : {"courier new", "courier", "lucida console", "consolas", "monospace"}) {
        if (name == face) {
            return true;
        }
    }
    return false;
}

Gdiplus::GpFontFamily* NamedFamily(const wchar_t* name) {
    Gdiplus::GpFontFamily* family = nullptr;
    if (gdip::GdipCreateFontFamilyFromName(name, nullptr, &family) != Gdiplus::Ok) {
        return nullptr;
    }
    return family;
}

Gdiplus::GpFontFamily* GenericFamily(GpStatus(WINGDIPAPI* generic)(Gdiplus::GpFontFamily**)) {
    Gdiplus::GpFontFamily* family = nullptr;
    if (generic(&family) != Gdiplus::Ok) {
        return nullptr;
    }
    return family;
}

// The first family the system has at all.
Gdiplus::GpFontFamily* AnyInstalledFamily() {
    Gdiplus::GpFontCollection* installed = nullptr;  // owned by GDI+
    Gdiplus::GpFontFamily* first = nullptr;
    Gdiplus::GpFontFamily* copy = nullptr;
    INT found = 0;
    if (gdip::GdipNewInstalledFontCollection(&installed) != Gdiplus::Ok ||
        gdip::GdipGetFontCollectionFamilyList(installed, 1, &first, &found) != Gdiplus::Ok ||
        found < 1 || gdip::GdipCloneFontFamily(first, &copy) != Gdiplus::Ok) {
        return nullptr;
    }
    return copy;
}

// The family of a face name. Where the system lacks it: the generic
// monospace family for monospace faces, the generic sans-serif for others;
// where those are missing too (wine without its own fonts), Liberation Mono
// or Liberation Sans, metric-compatible with Courier New and Arial; at last
// any family there is.
Gdiplus::GpFontFamily* FamilyFor(const std::string& name) {
    std::wstring wide = Utf16FromUtf8(name.c_str());
    Gdiplus::GpFontFamily* family = wide.empty() ? nullptr : NamedFamily(wide.c_str());
    if (!family && IsMonospaceName(name)) {
        family = GenericFamily(&gdip::GdipGetGenericFontFamilyMonospace);
        if (!family) {
            family = NamedFamily(L"Liberation Mono");
        }
    }
    if (!family) {
        family = GenericFamily(&gdip::GdipGetGenericFontFamilySansSerif);
    }
    if (!family) {
        family = NamedFamily(L"Liberation Sans");
    }
    return family ? family : AnyInstalledFamily();
}

int GdiplusStyle(std::int32_t style) {
    switch (EffectiveFontStyle(style)) {
        case kUnderlineFace:
            return Gdiplus::FontStyleUnderline;
        case kItalicFace:
            return Gdiplus::FontStyleItalic;
        case kBoldFace:
            return Gdiplus::FontStyleBold;
        default:
            return Gdiplus::FontStyleRegular;
    }
}

Gdiplus::StringAlignment AlignmentOf(std::int32_t align) {
    switch (align) {
        case kCenterText:
            return Gdiplus::StringAlignmentCenter;
        case kRightText:
            return Gdiplus::StringAlignmentFar;
        default:
            return Gdiplus::StringAlignmentNear;
    }
}

}  // namespace

std::wstring Utf16FromUtf8(const char* text) {
    if (!text || !*text) {
        return {};
    }
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 1) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

GdiplusDrawContext::GdiplusDrawContext(Gdiplus::GpGraphics* graphics, std::uint8_t* bits, int width,
                                       int height, int stride)
    : graphics(graphics), bits(bits), width(width), height(height), stride(stride) {
    setSurfaceSize(width, height);
    clip = PixelBox{0, 0, width, height};
    gdip::GdipCreatePen1(ToArgb(getFrameColor()), 1, Gdiplus::UnitPixel, &pen);
    gdip::GdipCreateSolidFill(ToArgb(getFillColor()), &brush);
    gdip::GdipSetPageUnit(graphics, Gdiplus::UnitPixel);
    gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeNone);
    gdip::GdipSetCompositingMode(graphics, Gdiplus::CompositingModeSourceOver);
    // Bitmaps are drawn 1:1.
    gdip::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeNearestNeighbor);

    // Typographic layout has no padding around the text; measure trailing
    // blanks so that widths add up; never wrap; clip explicitly.
    Gdiplus::GpStringFormat* typographic = nullptr;
    if (gdip::GdipStringFormatGetGenericTypographic(&typographic) == Gdiplus::Ok &&
        gdip::GdipCloneStringFormat(typographic, &format) == Gdiplus::Ok) {
        gdip::GdipSetStringFormatFlags(format, Gdiplus::StringFormatFlagsNoWrap |
                                                   Gdiplus::StringFormatFlagsNoClip |
                                                   Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    }
}

GdiplusDrawContext::~GdiplusDrawContext() {
    releaseFont();
    if (pen) {
        gdip::GdipDeletePen(pen);
    }
    if (brush) {
        gdip::GdipDeleteBrush(brush);
    }
    if (format) {
        gdip::GdipDeleteStringFormat(format);
    }
}

void GdiplusDrawContext::flush() {
    gdip::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
}

GpPen* GdiplusDrawContext::penOf(CColor color, double lineWidth) {
    if (pen) {
        gdip::GdipSetPenColor(pen, ToArgb(color));
        gdip::GdipSetPenWidth(pen, F(lineWidth));
    }
    return pen;
}

GpSolidFill* GdiplusDrawContext::brushOf(CColor color) {
    if (brush) {
        gdip::GdipSetSolidFillColor(brush, ToArgb(color));
    }
    return brush;
}

void GdiplusDrawContext::useGeometryMode() {
    gdip::GdipSetSmoothingMode(
        graphics, antialiased() ? Gdiplus::SmoothingModeAntiAlias : Gdiplus::SmoothingModeNone);
}

// Never grid-fitted: glyphs advance by their design widths, so a text is as
// wide drawn either way as getStringWidth says.
void GdiplusDrawContext::useTextMode(bool antialias) {
    gdip::GdipSetTextRenderingHint(graphics, antialias || antialiased()
                                                 ? Gdiplus::TextRenderingHintAntiAlias
                                                 : Gdiplus::TextRenderingHintSingleBitPerPixel);
}

void GdiplusDrawContext::strokeLine(const CPoint& from, const CPoint& to) {
    useGeometryMode();
    if (GpPen* line = penOf(getFrameColor(), getLineWidth())) {
        gdip::GdipDrawLine(graphics, line, F(from.x), F(from.y), F(to.x), F(to.y));
    }
}

// Fills and strokes one box-shaped figure, as the style asks, with the GDI+
// calls that draw that figure.
template <typename FillCall, typename StrokeCall>
void GdiplusDrawContext::boxShape(const CRect& rect, std::int32_t style, FillCall fill,
                                  StrokeCall stroke) {
    if (rect.isEmpty()) {
        return;
    }
    useGeometryMode();
    Boxes box = BoxesOf(rect);
    if (Fills(style)) {
        if (GpSolidFill* area = brushOf(getFillColor())) {
            fill(graphics, area, box.fillX, box.fillY, box.fillWidth, box.fillHeight);
        }
    }
    if (Strokes(style)) {
        if (GpPen* outline = penOf(getFrameColor(), getLineWidth())) {
            stroke(graphics, outline, box.strokeX, box.strokeY, box.strokeWidth, box.strokeHeight);
        }
    }
}

// An opaque colour over whole pixels comes out as the colour itself, blended
// or not: written straight into the pixels it costs a fraction of GDI+'s
// fill (a twentieth under wine, whose GDI+ blends pixel by pixel).
bool GdiplusDrawContext::fillOpaquePixels(const CRect& rect) {
    const CColor color = getFillColor();
    if (color.alpha != 255 || !bits || !IsWhole(rect.left) || !IsWhole(rect.top) ||
        !IsWhole(rect.right) || !IsWhole(rect.bottom)) {
        return false;
    }
    // The fill covers pixels left to right - 1 (see BoxesOf); the drawing
    // base keeps rectangles within a few surface sizes.
    int left = std::max(clip.left, static_cast<int>(rect.left));
    int top = std::max(clip.top, static_cast<int>(rect.top));
    int right = std::min(clip.right, static_cast<int>(rect.right));
    int bottom = std::min(clip.bottom, static_cast<int>(rect.bottom));
    flush();
    const std::uint32_t pixel = ToArgb(color);  // opaque: premultiplied as it is
    for (int y = top; y < bottom; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(y) * stride);
        std::fill(row + left, row + std::max(left, right), pixel);
    }
    return true;
}

// An opaque image drawn 1:1 comes out as its own pixels: copied straight
// into the pixels it costs a fraction of GDI+'s drawing (a hundredth under
// wine, whose GDI+ blends pixel by pixel).
bool GdiplusDrawContext::copyOpaquePixels(const PixelImage& image, const ImageRegion& region) {
    // The region within the clip; wide arithmetic, as the destination may
    // lie anywhere.
    const long long left = std::max<long long>(clip.left, region.destinationX);
    const long long top = std::max<long long>(clip.top, region.destinationY);
    const long long right =
        std::min<long long>(clip.right, static_cast<long long>(region.destinationX) + region.width);
    const long long bottom = std::min<long long>(
        clip.bottom, static_cast<long long>(region.destinationY) + region.height);
    if (!bits) {
        return false;
    }
    if (left >= right || top >= bottom) {
        return true;  // nothing of it is seen
    }
    auto sourceRow = [&](long long y) {
        return image.pixels.data() +
               (region.sourceY + (y - region.destinationY)) * static_cast<long long>(image.width) +
               region.sourceX + (left - region.destinationX);
    };
    for (long long y = top; y < bottom; ++y) {
        const std::uint32_t* from = sourceRow(y);
        if (!std::all_of(from, from + (right - left),
                         [](std::uint32_t pixel) { return pixel >> 24 == 0xFF; })) {
            return false;
        }
    }
    flush();
    for (long long y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + y * stride);
        std::copy_n(sourceRow(y), right - left, row + left);
    }
    return true;
}

void GdiplusDrawContext::clipToPixels(int left, int top, int right, int bottom) {
    clip = PixelBox{std::clamp(left, 0, width), std::clamp(top, 0, height),
                    std::clamp(right, 0, width), std::clamp(bottom, 0, height)};
    // A clip of the whole surface is none: GDI+ under wine works out its clip
    // again for every primitive.
    if (clip.left == 0 && clip.top == 0 && clip.right == width && clip.bottom == height) {
        gdip::GdipResetClip(graphics);
        return;
    }
    // Pixel centres lie on integer coordinates: the clip's edges fall between
    // pixels.
    gdip::GdipSetClipRect(graphics, F(clip.left - 0.5), F(clip.top - 0.5),
                          F(clip.right - clip.left), F(clip.bottom - clip.top),
                          Gdiplus::CombineModeReplace);
}

void GdiplusDrawContext::rectangle(const CRect& rect, std::int32_t style) {
    if (style == kDrawFilled && fillOpaquePixels(rect)) {
        return;
    }
    boxShape(rect, style, gdip::GdipFillRectangle, gdip::GdipDrawRectangle);
}

void GdiplusDrawContext::ellipse(const CRect& rect, std::int32_t style) {
    boxShape(rect, style, gdip::GdipFillEllipse, gdip::GdipDrawEllipse);
}

void GdiplusDrawContext::arc(const CRect& rect, float startAngle, float endAngle,
                             std::int32_t style) {
    if (rect.isEmpty()) {
        return;
    }
    // Counter-clockwise on screen from startAngle to endAngle; GDI+ counts
    // angles clockwise, so both turn negative.
    double sweep = std::fmod(static_cast<double>(endAngle) - startAngle, 360.0);
    if (sweep < 0) {
        sweep += 360.0;
    }
    if (sweep == 0.0) {
        if (endAngle == startAngle) {
            return;
        }
        sweep = 360.0;
    }
    REAL start = -startAngle;
    REAL gdiplusSweep = F(-sweep);
    useGeometryMode();
    Boxes box = BoxesOf(rect);
    if (Fills(style)) {
        if (GpSolidFill* area = brushOf(getFillColor())) {
            gdip::GdipFillPie(graphics, area, box.fillX, box.fillY, box.fillWidth, box.fillHeight,
                              start, gdiplusSweep);
        }
    }
    if (Strokes(style)) {
        if (GpPen* outline = penOf(getFrameColor(), getLineWidth())) {
            gdip::GdipDrawArc(graphics, outline, box.strokeX, box.strokeY, box.strokeWidth,
                              box.strokeHeight, start, gdiplusSweep);
        }
    }
}

void GdiplusDrawContext::setPixel(const CPoint& point, CColor color) {
    gdip::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeNone);
    if (GpSolidFill* dot = brushOf(color)) {
        gdip::GdipFillRectangle(graphics, dot, F(Pixel(point.x) - 0.5), F(Pixel(point.y) - 0.5), 1,
                                1);
    }
}

CColor GdiplusDrawContext::getPoint(const CPoint& point) {
    int x = static_cast<int>(std::floor(point.x));
    int y = static_cast<int>(std::floor(point.y));
    if (!bits || x < 0 || y < 0 || x >= width || y >= height) {
        return CColor{0, 0, 0, 0};
    }
    flush();
    const std::uint8_t* row = bits + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint32_t pixel = 0;
    std::copy_n(row + static_cast<std::ptrdiff_t>(x) * 4, 4,
                reinterpret_cast<std::uint8_t*>(&pixel));
    return StraightColor(pixel);
}

void GdiplusDrawContext::releaseFont() {
    if (font.font) {
        gdip::GdipDeleteFont(font.font);
    }
    if (font.family) {
        gdip::GdipDeleteFontFamily(font.family);
    }
    font = Font{};
}

const GdiplusDrawContext::Font* GdiplusDrawContext::currentFont() {
    std::int32_t style = GdiplusStyle(getFontStyle());
    if (font.font && font.name == getFontName() && font.size == getFontSize() &&
        font.style == style) {
        return &font;
    }
    releaseFont();
    if (!(getFontSize() > 0)) {
        return nullptr;
    }
    font.family = FamilyFor(getFontName());
    if (!font.family || gdip::GdipCreateFont(font.family, F(getFontSize()), style,
                                             Gdiplus::UnitPixel, &font.font) != Gdiplus::Ok) {
        releaseFont();
        return nullptr;
    }
    font.name = getFontName();
    font.size = getFontSize();
    font.style = style;
    Gdiplus::UINT16 emHeight = 0;
    Gdiplus::UINT16 cellAscent = 0;
    if (gdip::GdipGetEmHeight(font.family, style, &emHeight) == Gdiplus::Ok &&
        gdip::GdipGetCellAscent(font.family, style, &cellAscent) == Gdiplus::Ok && emHeight > 0) {
        font.ascent = font.size * cellAscent / emHeight;
    } else {
        font.ascent = font.size * 0.8;
    }
    return &font;
}

double GdiplusDrawContext::getStringWidth(const char* text) {
    std::wstring wide = Utf16FromUtf8(text);
    const Font* current = currentFont();
    if (wide.empty() || !current || !format) {
        return 0;
    }
    useTextMode(true);
    gdip::GdipSetStringFormatAlign(format, Gdiplus::StringAlignmentNear);
    gdip::GdipSetStringFormatLineAlign(format, Gdiplus::StringAlignmentNear);
    Gdiplus::RectF layout(0, 0, 1e6f, 1e6f);
    Gdiplus::RectF bounds;
    if (gdip::GdipMeasureString(graphics, wide.c_str(), static_cast<INT>(wide.size()),
                                current->font, &layout, format, &bounds, nullptr,
                                nullptr) != Gdiplus::Ok) {
        return 0;
    }
    return bounds.Width;
}

void GdiplusDrawContext::drawText(const std::wstring& text, const Gdiplus::RectF& layout,
                                  std::int32_t align) {
    const Font* current = currentFont();
    GpSolidFill* ink = brushOf(getFontColor());
    if (!current || !ink || !format) {
        return;
    }
    gdip::GdipSetStringFormatAlign(format, AlignmentOf(align));
    gdip::GdipDrawString(graphics, text.c_str(), static_cast<INT>(text.size()), current->font,
                         &layout, format, ink);
}

void GdiplusDrawContext::textInRect(const char* text, const CRect& rect, std::int32_t align,
                                    bool antialias) {
    std::wstring wide = Utf16FromUtf8(text);
    if (wide.empty() || rect.isEmpty() || !format) {
        return;
    }
    useTextMode(antialias);
    Gdiplus::GraphicsState saved = 0;
    gdip::GdipSaveGraphics(graphics, &saved);
    gdip::GdipSetClipRect(graphics, F(rect.left - 0.5), F(rect.top - 0.5), F(rect.getWidth()),
                          F(rect.getHeight()), Gdiplus::CombineModeIntersect);
    // The line box centred in the rectangle: its height follows the font
    // size only, never the glyphs of this text.
    gdip::GdipSetStringFormatLineAlign(format, Gdiplus::StringAlignmentCenter);
    drawText(wide,
             Gdiplus::RectF(F(rect.left), F(rect.top), F(rect.getWidth()), F(rect.getHeight())),
             align);
    gdip::GdipRestoreGraphics(graphics, saved);
}

void GdiplusDrawContext::textAtPoint(const char* text, const CPoint& point, bool antialias) {
    std::wstring wide = Utf16FromUtf8(text);
    const Font* current = currentFont();
    if (wide.empty() || !current || !format) {
        return;
    }
    useTextMode(antialias);
    gdip::GdipSetStringFormatLineAlign(format, Gdiplus::StringAlignmentNear);
    // GDI+ places the top of the line box; the baseline is one ascent lower.
    drawText(wide, Gdiplus::RectF(F(point.x), F(point.y - current->ascent), 1e6f, 1e6f), kLeftText);
}

void GdiplusDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& destination,
                                    const CPoint& offset, std::uint8_t alpha) {
    const PixelImage& image = bitmap.pixels();
    if (alpha == 0 || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) {
        return;
    }
    // The part of the destination the bitmap's pixels reach, 1:1.
    int destinationX = Pixel(destination.left);
    int destinationY = Pixel(destination.top);
    int sourceX = Pixel(offset.x);
    int sourceY = Pixel(offset.y);
    int regionWidth = Pixel(destination.right) - destinationX;
    int regionHeight = Pixel(destination.bottom) - destinationY;
    if (sourceX < 0) {
        destinationX -= sourceX;
        regionWidth += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0) {
        destinationY -= sourceY;
        regionHeight += sourceY;
        sourceY = 0;
    }
    regionWidth = std::min(regionWidth, image.width - sourceX);
    regionHeight = std::min(regionHeight, image.height - sourceY);
    if (regionWidth <= 0 || regionHeight <= 0) {
        return;
    }
    if (alpha == 255 && copyOpaquePixels(image, ImageRegion{destinationX, destinationY, sourceX,
                                                            sourceY, regionWidth, regionHeight})) {
        return;
    }

    // GDI+ only reads the pixels of a bitmap it draws from.
    GpBitmap* wrapped = nullptr;
    auto* scan0 = reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(image.pixels.data()));
    if (gdip::GdipCreateBitmapFromScan0(image.width, image.height, image.width * 4,
                                        PixelFormat32bppPARGB, scan0, &wrapped) != Gdiplus::Ok) {
        return;
    }
    std::unique_ptr<GpBitmap, ImageDeleter> source(wrapped);

    std::unique_ptr<GpImageAttributes, AttributesDeleter> attributes;
    if (alpha < 255) {
        GpImageAttributes* made = nullptr;
        if (gdip::GdipCreateImageAttributes(&made) != Gdiplus::Ok) {
            return;
        }
        attributes.reset(made);
        Gdiplus::ColorMatrix matrix = {};
        for (int i = 0; i < 5; ++i) {
            matrix.m[i][i] = 1.0f;
        }
        matrix.m[3][3] = alpha / 255.0f;
        gdip::GdipSetImageAttributesColorMatrix(attributes.get(), Gdiplus::ColorAdjustTypeBitmap,
                                                TRUE, &matrix, nullptr,
                                                Gdiplus::ColorMatrixFlagsDefault);
    }
    // Image pixels cover whole device pixels: no half-pixel shift.
    gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeHalf);
    gdip::GdipDrawImageRectRectI(graphics, source.get(), destinationX, destinationY, regionWidth,
                                 regionHeight, sourceX, sourceY, regionWidth, regionHeight,
                                 Gdiplus::UnitPixel, attributes.get(), nullptr, nullptr);
    gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeNone);
    // The bitmap's pixels must be read before its wrapper goes.
    flush();
}

}  // namespace platform::win32
