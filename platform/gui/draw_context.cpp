/*
 * Checks drawing calls before they reach the primitives that derived contexts carry out. Lines and
 * rectangles are cut to reach, an area around the surface that setSurfaceSize() sets, while
 * ellipses and arcs are only dropped when they miss it. Points and texts need finite coordinates.
 * lineTo() draws from the pen and moves it, so the order of calls matters.
 */
#include "platform/gui/draw_context.h"

#include <algorithm>
#include <cmath>

namespace {

// Infinities pass, as a line or rectangle that long can still be cut.
bool IsNumber(const CPoint& point) {
    return !std::isnan(point.x) && !std::isnan(point.y);
}

bool IsFinite(const CPoint& point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

bool IsNumber(const CRect& rect) {
    return IsNumber(CPoint{rect.left, rect.top}) && IsNumber(CPoint{rect.right, rect.bottom});
}

bool Overlaps(const CRect& a, const CRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Infinities become far coordinates of the same sign.
CPoint Finite(const CPoint& point) {
    // Without this, two infinite ends would give inf - inf, which is no number, as their
    // difference.
    constexpr double kFar = 1e15;
    return CPoint{std::clamp(point.x, -kFar, kFar), std::clamp(point.y, -kFar, kFar)};
}

// Cuts the segment from a to b down to its part inside box (Liang-Barsky);
// false when no part of it is inside. An end inside the box is kept as it
// is; a cut end is put on the box's edge.
bool ClipSegment(const CRect& box, CPoint& a, CPoint& b) {
    CPoint from = Finite(a);
    CPoint to = Finite(b);
    double dx = to.x - from.x;
    double dy = to.y - from.y;
    double enter = 0;
    double leave = 1;
    // Each pair is the movement towards an edge and the room left before it; their quotient is
    // where along the segment, from 0 to 1, it crosses.
    const double edges[4][2] = {{-dx, from.x - box.left},
                                {dx, box.right - from.x},
                                {-dy, from.y - box.top},
                                {dy, box.bottom - from.y}};
    for (const auto& [direction, room] : edges) {
        // The segment runs parallel to this edge: it is wholly outside, or the edge does not cut
        // it.
        if (direction == 0) {
            if (room < 0) return false;
            continue;
        }
        double t = room / direction;
        // A negative direction enters through the edge. With a box from 0 to 100 and x from -50 to
        // 150, enter is -50 / -200 = 0.25 and leave 150 / 200 = 0.75.
        if (direction < 0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
        if (!(enter <= leave)) return false;
    }
    // Clamped because rounding may put the computed point slightly off the edge.
    auto onEdge = [&](double t) {
        return CPoint{std::clamp(from.x + t * dx, box.left, box.right),
                      std::clamp(from.y + t * dy, box.top, box.bottom)};
    };
    a = enter > 0 ? onEdge(enter) : from;
    b = leave < 1 ? onEdge(leave) : to;
    return IsFinite(a) && IsFinite(b);
}

}  // namespace

// Display lists find changed states with this, so a field left out here would change without a
// redraw.
bool DrawingState::operator==(const DrawingState& other) const {
    return drawMode == other.drawMode && frameColor == other.frameColor &&
           fillColor == other.fillColor && fontColor == other.fontColor &&
           lineWidth == other.lineWidth && fontSize == other.fontSize &&
           fontStyle == other.fontStyle && fontName == other.fontName;
}

CDrawContext::CDrawContext() = default;
CDrawContext::~CDrawContext() = default;

// A null font changes nothing. A size of 0 or less, or a negative style, takes the font's own.
void CDrawContext::setFont(CFontDesc* font, double size, std::int32_t style) {
    if (!font) {
        return;
    }
    drawState.fontName = font->getName();
    drawState.fontSize = size > 0 ? size : font->getSize();
    drawState.fontStyle = style >= 0 ? style : font->getStyle();
}

void CDrawContext::setSurfaceSize(double width, double height) {
    // Two surfaces more on each side: 100 by 50 gives -200 to 300 across and -100 to 150 down.
    reach = CRect{-2 * width, -2 * height, 3 * width, 3 * height};
}

void CDrawContext::lineTo(const CPoint& point) {
    CPoint from = pen;
    CPoint to = point;
    if (IsNumber(from) && IsNumber(to) && ClipSegment(reach, from, to)) {
        strokeLine(from, to);
    }
    // The pen takes the point as given, not the cut end, and moves even when nothing was drawn, so
    // the next line keeps its true direction.
    pen = point;
}

void CDrawContext::drawRect(const CRect& rect, std::int32_t style) {
    if (IsNumber(rect) && Overlaps(rect, reach)) {
        // A stroked edge beyond the reach is not seen either.
        rectangle(CRect{std::max(rect.left, reach.left), std::max(rect.top, reach.top),
                        std::min(rect.right, reach.right), std::min(rect.bottom, reach.bottom)},
                  style);
    }
}

void CDrawContext::drawEllipse(const CRect& rect, std::int32_t style) {
    // The rectangle is passed on uncut, since cutting it would change the curve.
    if (IsNumber(rect) && Overlaps(rect, reach)) {
        ellipse(rect, style);
    }
}

void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle,
                           std::int32_t style) {
    if (IsNumber(rect) && Overlaps(rect, reach)) {
        arc(rect, startAngle, endAngle, style);
    }
}

void CDrawContext::drawPoint(const CPoint& point, CColor color) {
    if (IsFinite(point)) {
        setPixel(point, color);
    }
}

void CDrawContext::drawString(const char* text, const CRect& rect, std::int32_t align,
                              bool antialias) {
    if (text && *text && IsFinite(CPoint{rect.left, rect.top}) &&
        IsFinite(CPoint{rect.right, rect.bottom})) {
        textInRect(text, rect, align, antialias);
    }
}

void CDrawContext::drawString(const char* text, const CPoint& point, bool antialias) {
    if (text && *text && IsFinite(point)) {
        textAtPoint(text, point, antialias);
    }
}

std::int32_t EffectiveFontStyle(std::int32_t style) {
    // The first match wins: bold and italic together give italic, and underline goes before both.
    for (std::int32_t bit : {kUnderlineFace, kItalicFace, kBoldFace}) {
        if (style & bit) {
            return bit;
        }
    }
    return kNormalFace;
}
