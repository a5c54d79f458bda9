// A draw context over a GDI+ graphics that draws into 32-bit premultiplied
// pixels the context can read back (a window's back buffer, an off-screen
// image).
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/draw_context.h"
#include "platform/gui/pixel_image.h"
#include "platform/gui/win32/gdiplus_session.h"

namespace platform::win32 {

// UTF-8 text as UTF-16 ("" for null).
std::wstring Utf16FromUtf8(const char* text);

class GdiplusDrawContext : public CDrawContext {
public:
    // graphics draws into width × height pixels at bits, top row first,
    // stride bytes per row, each a premultiplied 0xAARRGGBB word; the context
    // reads them, and writes opaque fills of whole pixels itself. Neither is
    // owned; both outlive the context. Its owner clips it with clipToPixels
    // only.
    GdiplusDrawContext(Gdiplus::GpGraphics* graphics, std::uint8_t* bits, int width, int height,
                       int stride);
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

    // The context's one pen and one brush, set to a primitive's colour
    // (and width); null if GDI+ could not make them.
    Gdiplus::GpPen* penOf(CColor color, double lineWidth);
    Gdiplus::GpSolidFill* brushOf(CColor color);
    // Writes an opaque fill of whole pixels straight into them; false, with
    // nothing drawn, where GDI+ must draw it.
    bool fillOpaquePixels(const CRect& rect);
    // Where an image's pixels land, 1:1: width × height pixels from the
    // source's (sourceX, sourceY) at the destination's (destinationX,
    // destinationY), all within the image.
    struct ImageRegion {
        int destinationX, destinationY, sourceX, sourceY, width, height;
    };
    // Copies the region of an image straight into the pixels where all of
    // it that is seen is opaque; false, with nothing drawn, where it is not.
    bool copyOpaquePixels(const PixelImage& image, const ImageRegion& region);
    void useGeometryMode();
    void useTextMode(bool antialias);
    // The current font of the state, made on first use; null if GDI+ has none.
    const Font* currentFont();
    void releaseFont();
    void drawText(const std::wstring& text, const Gdiplus::RectF& layout, std::int32_t align);

    Gdiplus::GpGraphics* graphics;
    std::uint8_t* bits;
    int width;
    int height;
    int stride;
    Gdiplus::GpStringFormat* format = nullptr;
    Gdiplus::GpPen* pen = nullptr;
    Gdiplus::GpSolidFill* brush = nullptr;
    struct PixelBox {
        int left, top, right, bottom;
    };
    PixelBox clip;
    Font font;
};

}  // namespace platform::win32
