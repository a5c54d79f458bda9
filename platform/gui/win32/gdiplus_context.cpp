#include "platform/gui/win32/gdiplus_context.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/rgba_rows.h"

namespace platform::win32 {

namespace {

using Gdiplus::GpPen;
using Gdiplus::GpSolidFill;
using Gdiplus::REAL;

REAL F(double value) {
    return static_cast<REAL>(value);
}

bool IsNumber(double value) {
    return !std::isnan(value);
}

// The pixel whose centre is nearest a coordinate, kept within a range
// where pixel arithmetic cannot overflow.
long long WidePixel(double coordinate) {
    constexpr double kFar = 1e15;
    return static_cast<long long>(std::floor(std::clamp(coordinate, -kFar, kFar) + 0.5));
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

void SetTextHint(Gdiplus::GpGraphics* target, bool antialias) {
    gdip::GdipSetTextRenderingHint(target, antialias ? Gdiplus::TextRenderingHintAntiAlias
                                                     : Gdiplus::TextRenderingHintSingleBitPerPixel);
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

GdiplusDrawContext::GdiplusDrawContext(std::uint8_t* bits, int width, int height, int stride)
    : pixels{reinterpret_cast<std::uint32_t*>(bits), stride / 4},
      width(width),
      height(height),
      stride(stride),
      clip{0, 0, width, height} {
    setSurfaceSize(width, height);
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
    if (graphics) {
        gdip::GdipDeleteGraphics(graphics);
    }
    if (bitmap) {
        gdip::GdipDisposeImage(bitmap);
    }
}

bool GdiplusDrawContext::gdiplusRunning() {
    if (!session) {
        session.emplace();
    }
    return session->started();
}

Gdiplus::GpGraphics* GdiplusDrawContext::gdiplus() {
    if (!graphics && !gdiplusFailed) {
        if (!pixels.data || !gdiplusRunning() ||
            gdip::GdipCreateBitmapFromScan0(width, height, stride, PixelFormat32bppPARGB,
                                            reinterpret_cast<BYTE*>(pixels.data),
                                            &bitmap) != Gdiplus::Ok ||
            gdip::GdipGetImageGraphicsContext(bitmap, &graphics) != Gdiplus::Ok) {
            gdiplusFailed = true;
            return nullptr;
        }
        gdip::GdipSetPageUnit(graphics, Gdiplus::UnitPixel);
        gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeNone);
        gdip::GdipSetCompositingMode(graphics, Gdiplus::CompositingModeSourceOver);
        applyClip();
    }
    gdiplusDrew = graphics != nullptr;
    return graphics;
}

void GdiplusDrawContext::pixelsDirect() {
    if (gdiplusDrew) {
        gdip::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
        gdiplusDrew = false;
    }
}

void GdiplusDrawContext::flush() {
    pixelsDirect();
}

GpPen* GdiplusDrawContext::penOf(CColor color, double lineWidth) {
    if (!pen) {
        gdip::GdipCreatePen1(ToArgb(color), F(lineWidth), Gdiplus::UnitPixel, &pen);
    } else {
        gdip::GdipSetPenColor(pen, ToArgb(color));
        gdip::GdipSetPenWidth(pen, F(lineWidth));
    }
    return pen;
}

GpSolidFill* GdiplusDrawContext::brushOf(CColor color) {
    if (!brush) {
        gdip::GdipCreateSolidFill(ToArgb(color), &brush);
    } else {
        gdip::GdipSetSolidFillColor(brush, ToArgb(color));
    }
    return brush;
}

// Typographic layout has no padding around the text; measure trailing
// blanks so that widths add up; never wrap; clip explicitly.
Gdiplus::GpStringFormat* GdiplusDrawContext::stringFormat() {
    Gdiplus::GpStringFormat* typographic = nullptr;
    if (!format && gdiplusRunning() &&
        gdip::GdipStringFormatGetGenericTypographic(&typographic) == Gdiplus::Ok &&
        gdip::GdipCloneStringFormat(typographic, &format) == Gdiplus::Ok) {
        gdip::GdipSetStringFormatFlags(format, Gdiplus::StringFormatFlagsNoWrap |
                                                   Gdiplus::StringFormatFlagsNoClip |
                                                   Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    }
    return format;
}

void GdiplusDrawContext::useGeometryMode() {
    gdip::GdipSetSmoothingMode(
        graphics, antialiased() ? Gdiplus::SmoothingModeAntiAlias : Gdiplus::SmoothingModeNone);
}

// Never grid-fitted: glyphs advance by their design widths, so a text is as
// wide drawn either way as getStringWidth says.
void GdiplusDrawContext::useTextMode(bool antialias) {
    SetTextHint(graphics, antialias || antialiased());
}

// Antialiased lines one pixel wide as the thin lines draw them, centred
// on the pixel centres that GDI+ puts on whole coordinates; GDI+ draws the
// lines they leave.
void GdiplusDrawContext::strokeLine(const CPoint& from, const CPoint& to) {
    double lineWidth = getLineWidth() > 0 ? getLineWidth() : 1.0;
    if (antialiased() && lineWidth == 1 && pixels.data) {
        pixelsDirect();
        if (thinLines.draw(pixels, clip, CPoint{from.x + 0.5, from.y + 0.5},
                           CPoint{to.x + 0.5, to.y + 0.5}, getFrameColor())) {
            return;
        }
    }
    if (!gdiplus()) {
        return;
    }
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
    if (rect.isEmpty() || !gdiplus()) {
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

// A fill of whole pixels, antialiased or not, covers each pixel wholly or
// not at all: written straight into them it costs a fraction of GDI+'s fill
// (a twentieth under wine, whose GDI+ blends pixel by pixel).
bool GdiplusDrawContext::fillWholePixels(const CRect& rect, CColor color) {
    if (!pixels.data || !IsWhole(rect.left) || !IsWhole(rect.top) || !IsWhole(rect.right) ||
        !IsWhole(rect.bottom)) {
        return false;
    }
    // The fill covers pixels left to right - 1 (see BoxesOf); the drawing
    // base keeps rectangles within a few surface sizes.
    PixelBox box =
        Intersection(PixelBox{static_cast<int>(rect.left), static_cast<int>(rect.top),
                              static_cast<int>(rect.right), static_cast<int>(rect.bottom)},
                     clip);
    pixelsDirect();
    BlendSolid(pixels, box, PremultipliedPixel(color));
    return true;
}

void GdiplusDrawContext::clipToPixels(int left, int top, int right, int bottom) {
    clip = PixelBox{std::clamp(left, 0, width), std::clamp(top, 0, height),
                    std::clamp(right, 0, width), std::clamp(bottom, 0, height)};
    if (graphics) {
        applyClip();
    }
}

void GdiplusDrawContext::applyClip() {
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
    if (Fills(style) && !rect.isEmpty() && fillWholePixels(rect, getFillColor())) {
        if (Strokes(style)) {
            boxShape(rect, kDrawStroked, gdip::GdipFillRectangle, gdip::GdipDrawRectangle);
        }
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
    if (!gdiplus()) {
        return;
    }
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

// The pixel whose centre is nearest, as a fill of that one pixel.
void GdiplusDrawContext::setPixel(const CPoint& point, CColor color) {
    double x = std::floor(point.x + 0.5);
    double y = std::floor(point.y + 0.5);
    if (x >= 0 && x < width && y >= 0 && y < height) {
        fillWholePixels(CRect{x, y, x + 1, y + 1}, color);
    }
}

CColor GdiplusDrawContext::getPoint(const CPoint& point) {
    if (!pixels.data || !(point.x >= 0 && point.x < width && point.y >= 0 && point.y < height)) {
        return CColor{0, 0, 0, 0};
    }
    pixelsDirect();
    return StraightColor(pixels.row(static_cast<int>(point.y))[static_cast<int>(point.x)]);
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
    if (!(getFontSize() > 0) || !gdiplusRunning()) {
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
    if (wide.empty()) {
        return 0;
    }
    TextFont key{std::move(wide), getFontName(), getFontSize(), GdiplusStyle(getFontStyle())};
    if (std::optional<double> kept = FindTextWidth(key)) {
        return *kept;
    }
    const Font* current = currentFont();
    if (!current || !stringFormat() || !gdiplus()) {
        return 0;
    }
    useTextMode(true);
    gdip::GdipSetStringFormatAlign(format, Gdiplus::StringAlignmentNear);
    gdip::GdipSetStringFormatLineAlign(format, Gdiplus::StringAlignmentNear);
    Gdiplus::RectF layout(0, 0, 1e6f, 1e6f);
    Gdiplus::RectF bounds;
    if (gdip::GdipMeasureString(graphics, key.text.c_str(), static_cast<INT>(key.text.size()),
                                current->font, &layout, format, &bounds, nullptr,
                                nullptr) != Gdiplus::Ok) {
        return 0;
    }
    KeepTextWidth(key, bounds.Width);
    return bounds.Width;
}

void GdiplusDrawContext::drawText(Gdiplus::GpGraphics* target, const std::wstring& text,
                                  const Gdiplus::RectF& layout, std::int32_t align) {
    const Font* current = currentFont();
    GpSolidFill* ink = brushOf(getFontColor());
    if (!current || !ink || !stringFormat()) {
        return;
    }
    gdip::GdipSetStringFormatAlign(format, AlignmentOf(align));
    gdip::GdipDrawString(target, text.c_str(), static_cast<INT>(text.size()), current->font,
                         &layout, format, ink);
}

void GdiplusDrawContext::drawTextInRect(Gdiplus::GpGraphics* target, const std::wstring& text,
                                        const Gdiplus::RectF& rect, std::int32_t align) {
    Gdiplus::GraphicsState saved = 0;
    gdip::GdipSaveGraphics(target, &saved);
    // Pixel centres lie on whole coordinates: the rectangle's edges fall
    // half a pixel before them.
    gdip::GdipSetClipRect(target, rect.X - 0.5f, rect.Y - 0.5f, rect.Width, rect.Height,
                          Gdiplus::CombineModeIntersect);
    // The line box centred in the rectangle: its height follows the font
    // size only, never the glyphs of this text.
    if (stringFormat()) {
        gdip::GdipSetStringFormatLineAlign(format, Gdiplus::StringAlignmentCenter);
    }
    drawText(target, text, rect, align);
    gdip::GdipRestoreGraphics(target, saved);
}

// The pixels a text in a rectangle covers, drawn by GDI+ over transparent
// pixels as it would draw them over the picture: the rectangle's top-left
// corner within its pixel as key.x and key.y, a pixel of room around it.
TextPicture GdiplusDrawContext::drawTextPicture(const TextInRect& key) {
    const int roomWidth = static_cast<int>(std::ceil(key.x + key.width)) + 3;
    const int roomHeight = static_cast<int>(std::ceil(key.y + key.height)) + 3;
    std::vector<std::uint32_t> room(static_cast<std::size_t>(roomWidth) * roomHeight, 0u);
    Gdiplus::GpBitmap* roomBitmap = nullptr;
    Gdiplus::GpGraphics* roomGraphics = nullptr;
    if (gdip::GdipCreateBitmapFromScan0(roomWidth, roomHeight, roomWidth * 4, PixelFormat32bppPARGB,
                                        reinterpret_cast<BYTE*>(room.data()),
                                        &roomBitmap) == Gdiplus::Ok &&
        gdip::GdipGetImageGraphicsContext(roomBitmap, &roomGraphics) == Gdiplus::Ok) {
        gdip::GdipSetPageUnit(roomGraphics, Gdiplus::UnitPixel);
        gdip::GdipSetPixelOffsetMode(roomGraphics, Gdiplus::PixelOffsetModeNone);
        SetTextHint(roomGraphics, key.antialias);
        drawTextInRect(roomGraphics, key.font.text,
                       Gdiplus::RectF(F(key.x + 1), F(key.y + 1), F(key.width), F(key.height)),
                       key.align);
        gdip::GdipFlush(roomGraphics, Gdiplus::FlushIntentionSync);
    }
    if (roomGraphics) {
        gdip::GdipDeleteGraphics(roomGraphics);
    }
    if (roomBitmap) {
        gdip::GdipDisposeImage(roomBitmap);
    }
    return InkOf(PixelRows{room.data(), roomWidth}, roomWidth, roomHeight, -1);
}

// A text in a rectangle as the pixels of its kept picture; false where the
// rectangle is too large to keep one of, and GDI+ must draw it.
bool GdiplusDrawContext::drawKeptText(const std::wstring& text, const CRect& rect,
                                      std::int32_t align, bool antialias) {
    std::optional<TextPlace> place;
    if (!pixels.data || !(place = PlaceOfText(rect, clip))) {
        return false;
    }
    if (!place->seen) {
        return true;
    }
    TextInRect key{TextFont{text, getFontName(), getFontSize(), GdiplusStyle(getFontStyle())},
                   ToArgb(getFontColor()),
                   antialias,
                   align,
                   rect.getWidth(),
                   rect.getHeight(),
                   place->x,
                   place->y};
    std::shared_ptr<const TextPicture> picture =
        KeptTextPicture(key, [this, &key] { return drawTextPicture(key); });
    pixelsDirect();
    LayTextPicture(pixels, clip, *picture, place->originX, place->originY);
    return true;
}

void GdiplusDrawContext::textInRect(const char* text, const CRect& rect, std::int32_t align,
                                    bool antialias) {
    std::wstring wide = Utf16FromUtf8(text);
    if (wide.empty() || rect.isEmpty() ||
        drawKeptText(wide, rect, align, antialias || antialiased()) || !gdiplus()) {
        return;
    }
    useTextMode(antialias);
    drawTextInRect(
        graphics, wide,
        Gdiplus::RectF(F(rect.left), F(rect.top), F(rect.getWidth()), F(rect.getHeight())), align);
}

void GdiplusDrawContext::textAtPoint(const char* text, const CPoint& point, bool antialias) {
    std::wstring wide = Utf16FromUtf8(text);
    const Font* current = currentFont();
    if (wide.empty() || !current || !stringFormat() || !gdiplus()) {
        return;
    }
    useTextMode(antialias);
    gdip::GdipSetStringFormatLineAlign(format, Gdiplus::StringAlignmentNear);
    // GDI+ places the top of the line box; the baseline is one ascent lower.
    drawText(graphics, wide, Gdiplus::RectF(F(point.x), F(point.y - current->ascent), 1e6f, 1e6f),
             kLeftText);
}

// Images are drawn 1:1, each pixel laid over the one it lands on.
void GdiplusDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& destination,
                                    const CPoint& offset, std::uint8_t alpha) {
    const PixelImage& image = bitmap.pixels();
    if (alpha == 0 || !pixels.data || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height ||
        !IsNumber(destination.left) || !IsNumber(destination.top) || !IsNumber(destination.right) ||
        !IsNumber(destination.bottom) || !IsNumber(offset.x) || !IsNumber(offset.y)) {
        return;
    }
    // The destination's pixels that the image's pixels reach, in wide
    // arithmetic: a destination may lie anywhere.
    long long sourceX = WidePixel(offset.x);
    long long sourceY = WidePixel(offset.y);
    long long left = WidePixel(destination.left) - std::min(sourceX, 0LL);
    long long top = WidePixel(destination.top) - std::min(sourceY, 0LL);
    sourceX = std::max(sourceX, 0LL);
    sourceY = std::max(sourceY, 0LL);
    long long right = std::min(WidePixel(destination.right), left + image.width - sourceX);
    long long bottom = std::min(WidePixel(destination.bottom), top + image.height - sourceY);
    PixelBox box{static_cast<int>(std::clamp<long long>(left, clip.left, clip.right)),
                 static_cast<int>(std::clamp<long long>(top, clip.top, clip.bottom)),
                 static_cast<int>(std::clamp<long long>(right, clip.left, clip.right)),
                 static_cast<int>(std::clamp<long long>(bottom, clip.top, clip.bottom))};
    if (box.isEmpty()) {
        return;
    }
    pixelsDirect();
    const std::uint32_t* first = image.pixels.data() + (sourceY + (box.top - top)) * image.width +
                                 sourceX + (box.left - left);
    BlendImage(pixels, box, first, image.width, alpha);
}

}  // namespace platform::win32
