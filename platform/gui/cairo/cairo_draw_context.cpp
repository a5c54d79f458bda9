/*
 * Draws lines, shapes, images and text into a cairo image surface by two routes: straight writes
 * into the pixel words where edges and clip lie on whole pixels, and cairo for the rest. Both
 * routes share the same memory, so a direct write is preceded by pixelsDirect and a cairo drawing
 * by cairoDraws; the flags cairoDrew and pixelsWritten make each hand-over cost one flush or one
 * mark. The clip is kept as a rectangle and, when it lies on pixel edges, as pixelClip, without
 * which the direct routes decline. The cairo context is made on first need and then receives the
 * clip gathered so far.
 */
#include "platform/gui/cairo/cairo_draw_context.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "platform/gui/bitmap.h"
#include "platform/gui/font.h"
#include "platform/gui/rgba_rows.h"

namespace platform {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The centre offset that puts a line of this width on whole pixels: lines of
// odd width are centred on pixel centres, lines of even width on pixel edges.
double GridOffset(double width) {
    // A line of width 1 at y = 10 is centred on 10.5 and so covers exactly row 10; one of width 2
    // stays at 10 and covers rows 9 and 10.
    return std::lround(width) % 2 == 1 ? 0.5 : 0.0;
}

// An ellipse (or arc) path inside rect, inset by inset on every side.
void EllipsePath(cairo_t* cr, const CRect& rect, double inset, double from, double to,
                 bool negative) {
    double radiusX = std::max(rect.getWidth() / 2 - inset, 0.0);
    double radiusY = std::max(rect.getHeight() / 2 - inset, 0.0);
    // An inset larger than half the rectangle leaves no path. Scaling by zero would also put the
    // cairo context into an error state that it never leaves.
    if (radiusX <= 0 || radiusY <= 0) {
        return;
    }
    // The scale applies only while the unit circle is laid down. The path survives cairo_restore,
    // so a later stroke has an even pen width instead of one stretched with the ellipse.
    cairo_save(cr);
    cairo_translate(cr, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    cairo_scale(cr, radiusX, radiusY);
    if (negative) {
        cairo_arc_negative(cr, 0, 0, 1, from, to);
    } else {
        cairo_arc(cr, 0, 0, 1, from, to);
    }
    cairo_restore(cr);
}

// The pixels of an image surface.
PixelBox SurfacePixels(cairo_surface_t* surface) {
    return PixelBox{0, 0, cairo_image_surface_get_width(surface),
                    cairo_image_surface_get_height(surface)};
}

// The pixels of a rectangle that lies on pixel edges, within box.
std::optional<PixelBox> WholePixelsWithin(const CRect& rect, const PixelBox& box) {
    // Infinity equals its own floor, so it has to be ruled out separately.
    auto whole = [](double value) { return std::isfinite(value) && std::floor(value) == value; };
    if (!whole(rect.left) || !whole(rect.top) || !whole(rect.right) || !whole(rect.bottom)) {
        return std::nullopt;
    }
    return PixelsNear(rect, 0, box);
}

}  // namespace

std::string ValidUtf8(const char* text) {
    std::string result;
    if (!text) {
        return result;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes) {
        unsigned char lead = *bytes;
        // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up cannot lead a sequence and get
        // length 0, which makes them invalid below.
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        bool valid = length > 0;
        // Keeps the payload bits of the lead byte. For E2 82 AC the mask is 0x0F, giving 2, then
        // 0x82, then 0x20AC once both continuation bytes are shifted in.
        std::uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
        // Stops at the first byte that is no continuation. The terminating zero is such a byte, so
        // a sequence cut off by the end of the text is not read past it.
        for (int i = 1; valid && i < length; ++i) {
            valid = (bytes[i] & 0xC0) == 0x80;
            code = code << 6 | (bytes[i] & 0x3F);
        }
        // Overlong forms, surrogates and values above U+10FFFF are not UTF-8.
        static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid &&
            (code < kLeast[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)) {
            valid = false;
        }
        if (valid) {
            result.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
            bytes += length;
        } else {
            // Only bytes from 0x80 up get here, so two UTF-8 bytes are enough: 0xE9 becomes C3 A9.
            // Just one byte is consumed, and the ones after it are tried afresh as leads.
            result += static_cast<char>(0xC0 | lead >> 6);
            result += static_cast<char>(0x80 | (lead & 0x3F));
            ++bytes;
        }
    }
    return result;
}

// Takes a reference of its own on the surface, which must be an image surface, as its memory is
// addressed directly. The stride is turned from bytes into 32-bit words for PixelRows.
CairoDrawContext::CairoDrawContext(cairo_surface_t* target)
    : surface(cairo_surface_reference(target)),
      pixels{reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target)),
             cairo_image_surface_get_stride(target) / 4},
      clip{0, 0, static_cast<double>(cairo_image_surface_get_width(target)),
           static_cast<double>(cairo_image_surface_get_height(target))} {
    setSurfaceSize(clip.right, clip.bottom);
    pixelClip = WholePixelsWithin(clip, SurfacePixels(target));
}

CairoDrawContext::~CairoDrawContext() {
    // Called for its mark: whoever uses the surface next through cairo has to learn of pixels
    // written directly.
    cairoDraws();
    if (cairoContext) {
        cairo_destroy(cairoContext);
    }
    cairo_surface_destroy(surface);
}

// Cairo may hold its own idea of the surface's contents, so direct writes are announced before it
// draws again. Setting cairoDrew makes the next pixelsDirect flush.
void CairoDrawContext::cairoDraws() {
    if (pixelsWritten) {
        cairo_surface_mark_dirty(surface);
        pixelsWritten = false;
    }
    cairoDrew = true;
}

cairo_t* CairoDrawContext::cairo() {
    if (!cairoContext) {
        cairoContext = cairo_create(surface);
        // Clips set before the context existed are applied here at once, as their intersection.
        // clipPath calls back into this method, which ends there because cairoContext is already
        // set.
        if (clipped) {
            clipPath(clip);
        }
    }
    return cairoContext;
}

// cairo_clip intersects with the clip in force and uses up the path, so a clip made here can only
// shrink until a restore or a reset.
void CairoDrawContext::clipPath(const CRect& area) {
    cairo_t* cr = cairo();
    cairo_rectangle(cr, area.left, area.top, area.getWidth(), area.getHeight());
    cairo_clip(cr);
}

void CairoDrawContext::clipTo(const CRect& area) {
    // Without a context there is nothing to clip yet; cairo() applies the stored rectangle later.
    // A clip of 0 to 100 met by an area of 50 to 150 leaves 50 to 100 in both cases.
    if (cairoContext) {
        clipPath(area);
    }
    clipped = true;
    clip = CRect{std::max(clip.left, area.left), std::max(clip.top, area.top),
                 std::min(clip.right, area.right), std::min(clip.bottom, area.bottom)};
    pixelClip = WholePixelsWithin(clip, SurfacePixels(surface));
}

void CairoDrawContext::clipToOnly(const CRect& area) {
    if (cairoContext) {
        cairo_reset_clip(cairoContext);
    }
    // clipTo intersects with the stored clip, so that is first widened to the whole surface;
    // otherwise the old limit would live on in clip and pixelClip.
    const PixelBox whole = SurfacePixels(surface);
    clip = CRect{0, 0, static_cast<double>(whole.right), static_cast<double>(whole.bottom)};
    clipTo(area);
}

// A width of zero or less is drawn as one pixel, and the insets and grid offsets are worked out
// from this same value.
double CairoDrawContext::strokeWidth() const {
    return getLineWidth() > 0 ? getLineWidth() : 1.0;
}

void CairoDrawContext::setSource(CColor color) {
    cairo_t* cr = cairo();
    // Cairo takes straight colour and premultiplies it itself, unlike fillWholePixels, which must
    // hand over a premultiplied word.
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                          color.alpha / 255.0);
}

void CairoDrawContext::applyDrawMode() {
    cairo_t* cr = cairo();
    cairo_set_antialias(cr, antialiased() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// Replaces the current source with the frame colour, so a fill of the same shape has to be done
// before this is called.
void CairoDrawContext::setStroke() {
    cairo_t* cr = cairo();
    double width = strokeWidth();
    cairo_set_line_width(cr, width);
    // Thin lines take in both end pixels, as pixel lines do; thick ones end
    // flat at their end points.
    cairo_set_line_cap(cr, width <= 1 ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    setSource(getFrameColor());
}

// Filling comes first so that the outline lies on top. The path is preserved through both steps
// and then dropped, or it would become part of the next shape.
void CairoDrawContext::finishShape(std::int32_t style) {
    cairo_t* cr = cairo();
    if (style == kDrawFilled || style == kDrawFilledAndStroked) {
        setSource(getFillColor());
        cairo_fill_preserve(cr);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked) {
        setStroke();
        cairo_stroke_preserve(cr);
    }
    cairo_new_path(cr);
}

// Counterpart of cairoDraws: cairo's pending drawing must reach memory before pixels are blended
// over it. A run of direct writes flushes only once, as cairoDrew stays false until cairo draws
// again.
void CairoDrawContext::pixelsDirect() {
    if (cairoDrew) {
        cairo_surface_flush(surface);
        cairoDrew = false;
    }
    pixelsWritten = true;
}

bool CairoDrawContext::drawThinLine(const CPoint& from, const CPoint& to) {
    if (!antialiased() || strokeWidth() != 1 || !pixelClip) {
        return false;
    }
    // Must come before the raster touches any pixel. If the raster then declines, pixelsWritten
    // stays set and costs no more than an extra mark when cairo takes over the line.
    pixelsDirect();
    double offset = GridOffset(1);
    if (!thinLines.draw(pixels, *pixelClip, CPoint{from.x + offset, from.y + offset},
                        CPoint{to.x + offset, to.y + offset}, getFrameColor())) {
        return false;
    }
    return true;
}

void CairoDrawContext::strokeLine(const CPoint& from, const CPoint& to) {
    if (drawThinLine(from, to)) {
        return;
    }
    cairo_t* cr = cairo();
    cairoDraws();
    applyDrawMode();
    double offset = GridOffset(strokeWidth());
    cairo_new_path(cr);
    cairo_move_to(cr, from.x + offset, from.y + offset);
    cairo_line_to(cr, to.x + offset, to.y + offset);
    setStroke();
    cairo_stroke(cr);
}

bool CairoDrawContext::fillWholePixels(const CRect& rect) {
    std::optional<PixelBox> box;
    // The test of pixelClip guards its use on the right. An edge at 10.5 covers half a pixel and
    // is left to cairo.
    if (!pixelClip || !(box = WholePixelsWithin(rect, *pixelClip))) {
        return false;
    }
    pixelsDirect();
    const std::uint32_t color = PremultipliedPixel(getFillColor());
    BlendSolid(pixels, *box, color);
    return true;
}

void CairoDrawContext::rectangle(const CRect& rect, std::int32_t style) {
    if (rect.isEmpty()) {
        return;
    }
    bool fills = style == kDrawFilled || style == kDrawFilledAndStroked;
    const bool strokes = style == kDrawStroked || style == kDrawFilledAndStroked;
    // What has been filled directly is struck off, so a plain fill returns below without making a
    // cairo context and only an outline goes on to cairo.
    if (fills && fillWholePixels(rect)) {
        fills = false;
    }
    if (!fills && !strokes) {
        return;
    }
    cairo_t* cr = cairo();
    cairoDraws();
    applyDrawMode();
    if (fills) {
        cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
        setSource(getFillColor());
        cairo_fill(cr);
    }
    if (strokes) {
        // The outline lies inside the rectangle's pixels.
        double inset = strokeWidth() / 2;
        // For a rectangle from 0 to 10 and a pen of 2 the path runs from 1 to 9 and the ink covers
        // 0 to 2 and 8 to 10. A pen wider than the rectangle would give a negative size, which is
        // held at zero.
        cairo_rectangle(cr, rect.left + inset, rect.top + inset,
                        std::max(rect.getWidth() - 2 * inset, 0.0),
                        std::max(rect.getHeight() - 2 * inset, 0.0));
        setStroke();
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_stroke(cr);
    }
}

void CairoDrawContext::ellipse(const CRect& rect, std::int32_t style) {
    if (rect.isEmpty()) {
        return;
    }
    cairo_t* cr = cairo();
    cairoDraws();
    applyDrawMode();
    // Filling and stroking need separate paths, since the stroke is drawn in by half the pen to
    // stay inside rect. At 20 pixels wide with a pen of 4, the fill has radius 10 and the stroke
    // 8, its ink reaching from 6 to 10.
    if (style == kDrawFilled || style == kDrawFilledAndStroked) {
        EllipsePath(cr, rect, 0, 0, 2 * kPi, false);
        cairo_close_path(cr);
        finishShape(kDrawFilled);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked) {
        EllipsePath(cr, rect, strokeWidth() / 2, 0, 2 * kPi, false);
        cairo_close_path(cr);
        finishShape(kDrawStroked);
    }
}

void CairoDrawContext::arc(const CRect& rect, float startAngle, float endAngle,
                           std::int32_t style) {
    if (rect.isEmpty()) {
        return;
    }
    cairo_t* cr = cairo();
    cairoDraws();
    applyDrawMode();
    // Counter-clockwise on the screen is the negative direction with y down.
    double from = -startAngle * kPi / 180.0;
    // From 0 to 90 degrees runs from the right to the top. Where the end is not beyond the start,
    // cairo_arc_negative takes off full turns: 270 to 90 goes from the bottom through the right to
    // the top. Angles are measured on the unit circle before it is stretched to rect.
    double to = -endAngle * kPi / 180.0;
    if (style == kDrawFilled || style == kDrawFilledAndStroked) {
        // A filled arc is the pie slice it bounds.
        cairo_move_to(cr, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        // Cairo joins the current point, here the centre, to the start of the arc; closing the
        // path then adds the second straight side.
        EllipsePath(cr, rect, 0, from, to, true);
        cairo_close_path(cr);
        finishShape(kDrawFilled);
    }
    // The path is left open, so only the curve is stroked and not its chord.
    if (style == kDrawStroked || style == kDrawFilledAndStroked) {
        EllipsePath(cr, rect, strokeWidth() / 2, from, to, true);
        finishShape(kDrawStroked);
    }
}

void CairoDrawContext::setPixel(const CPoint& point, CColor color) {
    cairo_t* cr = cairo();
    cairoDraws();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Flooring picks the pixel that holds the point, also left of zero: 3.7 gives 3 and -0.5 gives
    // -1, where a cast would give 0. The colour is blended over the pixel by its alpha, not stored
    // in its place.
    cairo_rectangle(cr, std::floor(point.x), std::floor(point.y), 1, 1);
    setSource(color);
    cairo_fill(cr);
}

CColor CairoDrawContext::getPoint(const CPoint& point) {
    // Brings cairo's pending drawing into memory before it is read. The flags are left alone, so
    // the next direct write may flush once more.
    cairo_surface_flush(surface);
    auto x = static_cast<long>(std::floor(point.x));
    auto y = static_cast<long>(std::floor(point.y));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The bounds are those of the surface, not of the clip; a point outside reads as transparent
    // black.
    if (!data || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
        y >= cairo_image_surface_get_height(surface)) {
        return CColor{0, 0, 0, 0};
    }
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(data + y * cairo_image_surface_get_stride(surface));
    return StraightColor(row[x]);
}

void CairoDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& destination,
                                  const CPoint& offset, std::uint8_t alpha) {
    const PixelImage& image = bitmap.pixels();
    // The direct route is tried last, so it can rely on a non-empty image whose vector holds every
    // row that its size promises.
    if (image.width <= 0 || image.height <= 0 || destination.isEmpty() ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height ||
        drawWholePixelImage(bitmap, destination, offset, alpha)) {
        return;
    }
    cairo_t* cr = cairo();
    // PixelImage words are cairo's ARGB32 layout: premultiplied, native endian.
    cairoDraws();
    // Wraps the shared pixels without copying them. The cast only satisfies cairo's signature: the
    // surface serves as a source and is never drawn to.
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.pixels.data())),
        CAIRO_FORMAT_ARGB32, image.width, image.height, image.width * 4);
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, destination.left, destination.top, destination.getWidth(),
                    destination.getHeight());
    cairo_clip(cr);
    // The offset names the image point shown at the destination's corner: with left at 100 and an
    // offset of 20 the image starts at 80, and its column 20 falls on 100.
    cairo_set_source_surface(cr, source, destination.left - offset.x, destination.top - offset.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, alpha / 255.0);
    cairo_restore(cr);
    // Finishing cuts the surface off from the pixels, which belong to the bitmap and may go before
    // cairo drops its last reference.
    cairo_surface_finish(source);
    cairo_surface_destroy(source);
}

// Nearest-pixel painting of an image whose pixels land on whole pixels
// takes each destination pixel's one source pixel, at the paint's alpha;
// a transparent one leaves the pixel as it is, so only the ink box is laid.
bool CairoDrawContext::drawWholePixelImage(const CBitmap& bitmap, const CRect& destination,
                                           const CPoint& offset, std::uint8_t alpha) {
    const PixelImage& image = bitmap.pixels();
    const PixelBox& ink = bitmap.inkBox();
    // Far enough to cover every surface, near enough to add without loss.
    constexpr double kFar = 1 << 30;
    // NaN fails the first comparison and infinity the second.
    auto whole = [](double value) { return std::floor(value) == value && std::fabs(value) < kFar; };
    if (!pixelClip || !whole(destination.left) || !whole(destination.top) ||
        !whole(destination.right) || !whole(destination.bottom) || !whole(offset.x) ||
        !whole(offset.y)) {
        return false;
    }
    // Where the image's first pixel lands.
    const double left = destination.left - offset.x;
    const double top = destination.top - offset.y;
    // Intersects destination, placed ink and clip. With a destination of 100 to 150, an image
    // starting at 80 and ink from 30 to 90, the ink lands on 110 to 170 and 110 to 150 is left.
    const PixelBox box = PixelsNear(
        CRect{std::max(destination.left, left + ink.left), std::max(destination.top, top + ink.top),
              std::min(destination.right, left + ink.right),
              std::min(destination.bottom, top + ink.bottom)},
        0, *pixelClip);
    // Nothing visible to lay counts as done; returning false would have cairo paint it for no
    // effect.
    if (box.isEmpty()) {
        return true;
    }
    pixelsDirect();
    // Goes back from surface to image coordinates: a box starting at 110 with the image at 80
    // reads from column 30.
    const std::size_t row = static_cast<std::size_t>(box.top - top);
    const std::size_t column = static_cast<std::size_t>(box.left - left);
    BlendImage(pixels, box, image.pixels.data() + row * image.width + column, image.width, alpha);
    return true;
}

FontRequest CairoDrawContext::fontRequest(bool antialias) const {
    std::int32_t style = EffectiveFontStyle(getFontStyle());
    // An underlined font asks for the normal face, because showText draws the line itself.
    return FontRequest{getFontName(), getFontSize() > 0 ? getFontSize() : 1.0,
                       style == kUnderlineFace ? kNormalFace : style, antialias};
}

FontRequest CairoDrawContext::selectFont(bool antialias) {
    cairo_t* cr = cairo();
    FontRequest request = fontRequest(antialias);
    cairo_scaled_font_t* font = CachedScaledFont(request, surface);
    cairo_set_scaled_font(cr, font);
    // cairo_set_scaled_font takes its own reference, so the one held here is released.
    cairo_scaled_font_destroy(font);
    return request;
}

// The font stays selected in the cairo context, which showText and the extents in cairoTextInRect
// depend on; callers save and restore around it.
GlyphRun CairoDrawContext::glyphsOf(const std::string& utf8, bool antialias) {
    cairo_t* cr = cairo();
    FontRequest request = selectFont(antialias);
    return CachedGlyphRun(request, cairo_get_scaled_font(cr), utf8);
}

// Measured without selecting the font into cairo, which only drawing needs.
double CairoDrawContext::getStringWidth(const char* text) {
    std::string utf8 = ValidUtf8(text);
    if (utf8.empty()) {
        return 0;
    }
    return CachedTextAdvance(fontRequest(antialiased()), surface, utf8);
}

// The run is taken by value because its glyphs are moved in place, from positions relative to the
// text's start to positions on the surface.
void CairoDrawContext::showText(GlyphRun run, double x, double baseline) {
    cairo_t* cr = cairo();
    cairoDraws();
    setSource(getFontColor());
    for (cairo_glyph_t& glyph : run.glyphs) {
        glyph.x += x;
        glyph.y += baseline;
    }
    cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
    if (EffectiveFontStyle(getFontStyle()) == kUnderlineFace) {
        double thickness = std::max(1.0, std::round(getFontSize() / 14));
        double top = baseline + std::max(1.0, std::round(getFontSize() / 10));
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_rectangle(cr, x, top, run.advance, thickness);
        cairo_fill(cr);
    }
}

void CairoDrawContext::textInRect(const char* text, const CRect& rect, std::int32_t align,
                                  bool antialias) {
    std::string utf8 = ValidUtf8(text);
    if (rect.isEmpty() || drawKeptText(utf8, rect, align, antialias || antialiased())) {
        return;
    }
    cairoTextInRect(utf8, rect, align, antialias || antialiased());
}

// A text in a rectangle as the pixels of its kept picture; false where the
// rectangle is too large to keep one of, or the clip is not on pixel
// edges, and cairo must draw it in place.
bool CairoDrawContext::drawKeptText(const std::string& utf8, const CRect& rect, std::int32_t align,
                                    bool antialias) {
    std::optional<TextPlace> place;
    if (!pixelClip || !(place = PlaceOfText(rect, *pixelClip))) {
        return false;
    }
    if (!place->seen) {
        return true;
    }
    // DrawTextPicture sees nothing but this key, so whatever changes the look of the text has to
    // be in it. The rectangle's place on the surface is left out, apart from its position within a
    // pixel, which lets equal texts share a picture.
    TextInRect key{utf8,
                   getFontName(),
                   getFontSize(),
                   EffectiveFontStyle(getFontStyle()),
                   getFontColor().packed(),
                   align,
                   antialias,
                   rect.getWidth(),
                   rect.getHeight(),
                   place->x,
                   place->y};
    std::shared_ptr<const TextPicture> picture =
        KeptTextPicture(key, [&key] { return DrawTextPicture(key); });
    pixelsDirect();
    LayTextPicture(pixels, *pixelClip, *picture, place->originX, place->originY);
    return true;
}

// The pixels a text in a rectangle covers, drawn by cairo over transparent
// pixels as it would draw them over the picture: the rectangle's top-left
// corner within its pixel as key.x and key.y, a pixel of room around it.
TextPicture CairoDrawContext::DrawTextPicture(const TextInRect& key) {
    // With key.x at 0.25 and a width of 40 the room is 44 wide; the rectangle spans 1.25 to 41.25,
    // leaving column 0 free on the left and 42 and 43 on the right.
    const int roomWidth = static_cast<int>(std::ceil(key.x + key.width)) + 3;
    const int roomHeight = static_cast<int>(std::ceil(key.y + key.height)) + 3;
    cairo_surface_t* room = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, roomWidth, roomHeight);
    {
        // The inner scope ends the context, and with it its hold on the surface, before the pixels
        // are read.
        CairoDrawContext context(room);
        CFontDesc font(key.face, key.size, key.style);
        context.setFont(&font);
        context.setFontColor(CColor::fromPacked(key.color));
        // Goes to cairo directly, since textInRect would come back here through drawKeptText.
        context.cairoTextInRect(
            key.text, CRect{key.x + 1, key.y + 1, key.x + 1 + key.width, key.y + 1 + key.height},
            key.align, key.antialias);
    }
    cairo_surface_flush(room);
    TextPicture picture =
        InkOf(PixelRows{reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(room)),
                        cairo_image_surface_get_stride(room) / 4},
              roomWidth, roomHeight, -1);
    cairo_surface_destroy(room);
    return picture;
}

void CairoDrawContext::cairoTextInRect(const std::string& utf8, const CRect& rect,
                                       std::int32_t align, bool antialias) {
    cairo_t* cr = cairo();
    cairo_save(cr);
    // Gives the clip hard edges. Glyph smoothing is not governed by this setting but by the font
    // that glyphsOf selects.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    clipPath(rect);  // until the restore
    GlyphRun run = glyphsOf(utf8, antialias);
    double x = rect.left;
    // In a rectangle from 10 to 110 an advance of 40 starts at 40 when centred and at 70 when
    // right-aligned. A text wider than the rectangle starts left of it and is cut by the clip;
    // other align values start at the left edge.
    if (align == kCenterText) {
        x = rect.left + (rect.getWidth() - run.advance) / 2;
    } else if (align == kRightText) {
        x = rect.right - run.advance;
    }
    // The em box, font size high, centred in the rectangle, with the
    // baseline where the face puts it in that box.
    cairo_font_extents_t font;
    cairo_scaled_font_extents(cairo_get_scaled_font(cr), &font);
    double size = getFontSize();
    // The fallback avoids dividing by zero for a face that reports no height.
    double ascentShare =
        font.ascent + font.descent > 0 ? font.ascent / (font.ascent + font.descent) : 0.8;
    // With top 0, height 20, size 12, ascent 9 and descent 3 the box starts at 4 and the baseline
    // lies 9 below that, at 13.
    double baseline = rect.top + (rect.getHeight() - size) / 2 + size * ascentShare;
    showText(std::move(run), std::round(x), std::round(baseline));
    cairo_restore(cr);
}

void CairoDrawContext::textAtPoint(const char* text, const CPoint& point, bool antialias) {
    cairo_t* cr = cairo();
    std::string utf8 = ValidUtf8(text);
    cairo_save(cr);
    // The point is the left end of the baseline and is not rounded, and no rectangle cuts the
    // text, so this route does not use kept pictures.
    showText(glyphsOf(utf8, antialias || antialiased()), point.x, point.y);
    cairo_restore(cr);
}

}  // namespace platform
