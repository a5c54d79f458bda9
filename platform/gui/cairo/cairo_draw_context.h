// The draw context of the Linux back end: cairo drawing into an image
// surface, the back buffer of a window or off-screen pixels.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/cairo/font_cache.h"
#include "platform/gui/draw_context.h"
#include "platform/gui/pixel_image.h"
#include "platform/gui/thin_line.h"

namespace platform {

class CairoDrawContext : public CDrawContext {
public:
    // Draws into surface (an ARGB32 image surface), which it keeps a
    // reference to.
    explicit CairoDrawContext(cairo_surface_t* surface);
    ~CairoDrawContext() override;

    // Limits all further drawing to an area.
    void clipTo(const CRect& area);
    // Limits all further drawing to an area of the surface, in place of any
    // limit before.
    void clipToOnly(const CRect& area);

    // Whether cairo drew anything so far (rather than the context itself,
    // straight into the pixels). What cairo draws cut by a clip may differ
    // at the clip's edges from what it draws whole.
    bool cairoDrewAny() const { return cairoContext != nullptr; }

    double getStringWidth(const char* text) override;
    CColor getPoint(const CPoint& point) override;
    void drawBitmap(const CBitmap& bitmap, const CRect& destination, const CPoint& offset,
                    std::uint8_t alpha) override;

protected:
    void strokeLine(const CPoint& from, const CPoint& to) override;
    void rectangle(const CRect& rect, std::int32_t style) override;
    void ellipse(const CRect& rect, std::int32_t style) override;
    void arc(const CRect& rect, float startAngle, float endAngle, std::int32_t style) override;
    void setPixel(const CPoint& point, CColor color) override;
    void textInRect(const char* text, const CRect& rect, std::int32_t align,
                    bool antialias) override;
    void textAtPoint(const char* text, const CPoint& point, bool antialias) override;

private:
    // The cairo context, made when cairo first draws: a frame whose every
    // primitive goes straight into the pixels makes none.
    cairo_t* cairo();
    // Called before cairo draws: tells cairo of the pixels written straight
    // into the surface since it last drew.
    void cairoDraws();
    // Limits drawing to an area until the next cairo_restore.
    void clipPath(const CRect& area);
    double strokeWidth() const;
    void setSource(CColor color);
    void applyDrawMode();
    void setStroke();
    // Draws an antialiased line of width 1 straight into the pixels, as
    // cairo would stroke it; false where only cairo can.
    bool drawThinLine(const CPoint& from, const CPoint& to);
    // Fills a rectangle on pixel edges straight into the pixels, as cairo
    // fills it; false where only cairo can.
    bool fillWholePixels(const CRect& rect);
    // Lays an image placed on whole pixels straight over the pixels, as
    // cairo paints it; false where only cairo can.
    bool drawWholePixelImage(const CBitmap& bitmap, const CRect& destination, const CPoint& offset,
                             std::uint8_t alpha);
    // Fills and/or strokes the current path as the style asks.
    void finishShape(std::int32_t style);
    // The current font, antialiased or not.
    FontRequest fontRequest(bool antialias) const;
    // Selects the current font, antialiased or not, and tells which it is.
    FontRequest selectFont(bool antialias);
    // Selects the current font and lays out a text in it.
    GlyphRun glyphsOf(const std::string& utf8, bool antialias);
    void showText(GlyphRun run, double x, double baseline);
    // Draws a text in a rectangle as its kept picture, rasterised once.
    bool drawKeptText(const std::string& utf8, const CRect& rect, std::int32_t align,
                      bool antialias);
    static TextPicture DrawTextPicture(const TextInRect& key);
    // Has cairo draw a text in a rectangle, cut by the rectangle.
    void cairoTextInRect(const std::string& utf8, const CRect& rect, std::int32_t align,
                         bool antialias);
    // Called before pixels are written straight into the surface: has cairo
    // finish what it drew.
    void pixelsDirect();

    cairo_surface_t* surface;
    cairo_t* cairoContext = nullptr;
    PixelRows pixels;                   // the surface's, for the lines written into them
    CRect clip;                         // what clipTo has left of the surface
    std::optional<PixelBox> pixelClip;  // clip within the surface, where on pixel edges
    bool clipped = false;               // by clipTo
    ThinLineRaster thinLines;
    bool cairoDrew = true;       // since the last line written into the pixels
    bool pixelsWritten = false;  // since cairo last drew
};

// A text as valid UTF-8: bytes that are not part of a valid UTF-8 sequence
// are read as Latin-1 characters.
std::string ValidUtf8(const char* text);

}  // namespace platform
