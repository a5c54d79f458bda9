// A draw context over 32-bit premultiplied pixels (a window's back buffer,
// an off-screen image). It writes thin lines, fills of whole pixels, points,
// images and kept pictures of texts into the pixels itself; GDI+ draws the
// rest over the same pixels, and rasterises the glyphs of those pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/draw_context.h"
#include "platform/gui/pixel_blend.h"
#include "platform/gui/pixel_image.h"
#include "platform/gui/thin_line.h"
#include "platform/gui/win32/gdiplus_session.h"
#include "platform/gui/win32/text_pictures.h"

namespace platform::win32 {

// UTF-8 text as UTF-16 ("" for null).
std::wstring Utf16FromUtf8(const char* text);

class GdiplusDrawContext : public CDrawContext {
public:
    // Draws into width × height pixels at bits, top row first, stride bytes
    // per row (a multiple of 4), each a premultiplied 0xAARRGGBB word; they
    // are not owned and outlive the context. GDI+ draws through a graphics
    // over the same pixels, made (and GDI+ started) when it first has to. Its owner clips it
    // with clipToPixels only.
    GdiplusDrawContext(std::uint8_t* bits, int width, int height, int stride);
    ~GdiplusDrawContext() override;

    double getStringWidth(const char* text) override;
    CColor getPoint(const CPoint& point) override;
    void drawBitmap(const CBitmap& bitmap, const CRect& destination, const CPoint& offset,
                    std::uint8_t alpha) override;

    // Finishes what GDI+ has queued, so the pixels hold all drawing so far.
    void flush();

    // Later drawing reaches only pixels left to right - 1 of rows top to
    // bottom - 1 (all of them until this is called).
    void clipToPixels(int left, int top, int right, int bottom);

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
    template <typename FillCall, typename StrokeCall>
    void boxShape(const CRect& rect, std::int32_t style, FillCall fill, StrokeCall stroke);

    struct Font {
        std::string name;
        double size = 0;
        std::int32_t style = -1;
        Gdiplus::GpFontFamily* family = nullptr;
        Gdiplus::GpFont* font = nullptr;
        double ascent = 0;  // pixels above the baseline
    };

    // Starts GDI+ for the context's own objects, on first use; false if it
    // cannot run.
    bool gdiplusRunning();
    // The graphics GDI+ draws with, made over the pixels on first use and
    // clipped as the context is; null if GDI+ cannot draw.
    Gdiplus::GpGraphics* gdiplus();
    // Before the context writes or reads the pixels itself: GDI+ finishes
    // what it has queued.
    void pixelsDirect();
    // The context's one pen and one brush, set to a primitive's colour
    // (and width); null if GDI+ could not make them.
    Gdiplus::GpPen* penOf(CColor color, double lineWidth);
    Gdiplus::GpSolidFill* brushOf(CColor color);
    Gdiplus::GpStringFormat* stringFormat();
    // Lays a colour over the whole pixels of rect straight into them;
    // false, with nothing drawn, where rect does not lie on pixel edges.
    bool fillWholePixels(const CRect& rect, CColor color);
    void applyClip();
    void useGeometryMode();
    void useTextMode(bool antialias);
    // The current font of the state, made on first use; null if GDI+ has none.
    const Font* currentFont();
    void releaseFont();
    void drawText(Gdiplus::GpGraphics* target, const std::wstring& text,
                  const Gdiplus::RectF& layout, std::int32_t align);
    // The text clipped to the rectangle, aligned in it and centred down it.
    void drawTextInRect(Gdiplus::GpGraphics* target, const std::wstring& text,
                        const Gdiplus::RectF& rect, std::int32_t align);
    TextPicture drawTextPicture(const TextInRect& key);
    bool drawKeptText(const std::wstring& text, const CRect& rect, std::int32_t align,
                      bool antialias);

    std::optional<GdiplusSession> session;  // outlives every GDI+ object of the context
    PixelRows pixels;
    int width;
    int height;
    int stride;
    PixelBox clip;
    ThinLineRaster thinLines;
    Gdiplus::GpBitmap* bitmap = nullptr;
    Gdiplus::GpGraphics* graphics = nullptr;
    bool gdiplusFailed = false;
    bool gdiplusDrew = false;  // since the pixels were last written directly
    Gdiplus::GpStringFormat* format = nullptr;
    Gdiplus::GpPen* pen = nullptr;
    Gdiplus::GpSolidFill* brush = nullptr;
    Font font;
};

}  // namespace platform::win32
