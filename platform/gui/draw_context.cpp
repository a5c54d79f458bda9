#include "platform/gui/draw_context.h"

CDrawContext::CDrawContext() = default;
CDrawContext::~CDrawContext() = default;

void CDrawContext::setFont(CFontDesc* font, double size, std::int32_t style) {
    if (!font) {
        return;
    }
    fontName = font->getName();
    fontSize = size > 0 ? size : font->getSize();
    fontStyle = style >= 0 ? style : font->getStyle();
}

void CDrawContext::lineTo(const CPoint& point) {
    strokeLine(pen, point);
    pen = point;
}

void CDrawContext::drawRect(const CRect& rect, std::int32_t style) {
    rectangle(rect, style);
}

void CDrawContext::drawEllipse(const CRect& rect, std::int32_t style) {
    ellipse(rect, style);
}

void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle,
                           std::int32_t style) {
    arc(rect, startAngle, endAngle, style);
}

void CDrawContext::drawPoint(const CPoint& point, CColor color) {
    setPixel(point, color);
}

void CDrawContext::drawString(const char* text, const CRect& rect, std::int32_t align,
                              bool antialias) {
    if (text && *text) {
        textInRect(text, rect, align, antialias);
    }
}

void CDrawContext::drawString(const char* text, const CPoint& point, bool antialias) {
    if (text && *text) {
        textAtPoint(text, point, antialias);
    }
}

std::int32_t EffectiveFontStyle(std::int32_t style) {
    for (std::int32_t bit : {kUnderlineFace, kItalicFace, kBoldFace}) {
        if (style & bit) {
            return bit;
        }
    }
    return kNormalFace;
}
