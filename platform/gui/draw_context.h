// A drawing context: the state a paint draws with (colours, draw mode, line
// width, font, pen) over one back end's primitives. A new context starts
// with white lines and text, black fill, line width 1, no antialiasing and
// "Arial" at 12.
//
// What reaches a back end is kept within its reach: two surface sizes beyond
// every edge. Lines are cut to that area and rectangles shrunk to it, which
// leaves every visible pixel as it was; shapes with a coordinate that is not
// a number, and text or points at an infinity, are not drawn. So no
// coordinate costs more than a usual one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gui/font.h"
#include "platform/gui/geometry.h"

class CBitmap;
namespace platform {
class DisplayList;
}

// What a context draws with: the colours, draw mode, line width and font.
struct DrawingState {
    std::int32_t drawMode = kCopyMode;
    CColor frameColor = kWhiteCColor;
    CColor fillColor = kBlackCColor;
    CColor fontColor = kWhiteCColor;
    double lineWidth = 1;
    std::string fontName = "Arial";
    double fontSize = 12;
    std::int32_t fontStyle = kNormalFace;

    bool operator==(const DrawingState& other) const;
};

class CDrawContext {
public:
    CDrawContext();
    virtual ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    void setDrawMode(std::int32_t mode) { drawState.drawMode = mode; }
    std::int32_t getDrawMode() const { return drawState.drawMode; }
    void setFrameColor(CColor color) { drawState.frameColor = color; }
    CColor getFrameColor() const { return drawState.frameColor; }
    void setFillColor(CColor color) { drawState.fillColor = color; }
    CColor getFillColor() const { return drawState.fillColor; }
    void setFontColor(CColor color) { drawState.fontColor = color; }
    CColor getFontColor() const { return drawState.fontColor; }
    void setLineWidth(double width) { drawState.lineWidth = width; }
    double getLineWidth() const { return drawState.lineWidth; }
    const DrawingState& getState() const { return drawState; }
    void setState(const DrawingState& state) { drawState = state; }

    // Selects a font: its face, with the size (pixels) and style bits given
    // here, or the font's own where size is 0 or less and style is -1.
    void setFont(CFontDesc* font, double size = 0, std::int32_t style = -1);
    const std::string& getFontName() const { return drawState.fontName; }
    double getFontSize() const { return drawState.fontSize; }
    std::int32_t getFontStyle() const { return drawState.fontStyle; }

    // Width in pixels of a UTF-8 text in the current font.
    virtual double getStringWidth(const char* text) = 0;

    void moveTo(const CPoint& point) { pen = point; }
    void lineTo(const CPoint& point);
    CPoint getPenPosition() const { return pen; }

    void drawRect(const CRect& rect, std::int32_t style = kDrawStroked);
    void drawEllipse(const CRect& rect, std::int32_t style = kDrawStroked);
    // Angles in degrees, counter-clockwise from the positive x axis.
    void drawArc(const CRect& rect, float startAngle, float endAngle,
                 std::int32_t style = kDrawStroked);
    void drawPoint(const CPoint& point, CColor color);
    virtual CColor getPoint(const CPoint& point) = 0;

    // Text in a rectangle: clipped to it, aligned horizontally, centred
    // vertically on the font size; or with its baseline at a point.
    void drawString(const char* text, const CRect& rect, std::int32_t align = kCenterText,
                    bool antialias = true);
    void drawString(const char* text, const CPoint& point, bool antialias = false);

    // A region of a bitmap's pixels, source offset at the destination's
    // top-left corner, blended by its alpha times alpha / 255.
    virtual void drawBitmap(const CBitmap& bitmap, const CRect& destination, const CPoint& offset,
                            std::uint8_t alpha) = 0;

protected:
    // A list replays what a context handed down, as it was handed down.
    friend class platform::DisplayList;

    // The size of the pixels the back end draws into; until it is set, only
    // coordinates that are no numbers or infinite are kept from it.
    void setSurfaceSize(double width, double height);

    // What each back end draws with; the state above tells how.
    virtual void strokeLine(const CPoint& from, const CPoint& to) = 0;
    virtual void rectangle(const CRect& rect, std::int32_t style) = 0;
    virtual void ellipse(const CRect& rect, std::int32_t style) = 0;
    virtual void arc(const CRect& rect, float startAngle, float endAngle, std::int32_t style) = 0;
    virtual void setPixel(const CPoint& point, CColor color) = 0;
    virtual void textInRect(const char* text, const CRect& rect, std::int32_t align,
                            bool antialias) = 0;
    virtual void textAtPoint(const char* text, const CPoint& point, bool antialias) = 0;

    bool antialiased() const { return drawState.drawMode == kAntialias; }

private:
    DrawingState drawState;
    CPoint pen;
    static constexpr double kUnbounded = 1e12;
    CRect reach{-kUnbounded, -kUnbounded, kUnbounded, kUnbounded};
};

// The one style bit of a font style that applies: underline before italic
// before bold.
std::int32_t EffectiveFontStyle(std::int32_t style);
