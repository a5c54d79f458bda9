#include "gfx/draw_bridge.h"

#include "platform/gui/draw_context.h"
#include "shell/vest_access.h"

namespace {

CColor Color(int red, int green, int blue, int alpha) {
    return CColor{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                  static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(alpha)};
}

CRect Rect(double left, double top, double right, double bottom) {
    return CRect{left, top, right, bottom};
}

// Runs one drawing call on the paint's context: 1 when there is one, else 0.
template <typename Draw>
int OnContext(CVeST* effect, Draw draw) {
    CDrawContext* context = VeSTGetPaintContext(effect);
    if (!context) {
        return 0;
    }
    draw(*context);
    return 1;
}

}  // namespace

int VeSTSetDrawMode(CVeST* effect, int mode) {
    return OnContext(effect, [&](CDrawContext& context) { context.setDrawMode(mode); });
}

int VeSTSetFontColor(CVeST* effect, int red, int green, int blue, int alpha) {
    return OnContext(effect, [&](CDrawContext& context) {
        context.setFontColor(Color(red, green, blue, alpha));
    });
}

int VeSTSetFillColor(CVeST* effect, int red, int green, int blue, int alpha) {
    return OnContext(effect, [&](CDrawContext& context) {
        context.setFillColor(Color(red, green, blue, alpha));
    });
}

int VeSTSetFrameColor(CVeST* effect, int red, int green, int blue, int alpha) {
    return OnContext(effect, [&](CDrawContext& context) {
        context.setFrameColor(Color(red, green, blue, alpha));
    });
}

double VeSTGetStringWidth(CVeST* effect, const char* text) {
    CDrawContext* context = VeSTGetPaintContext(effect);
    return context && text ? context->getStringWidth(text) : 0.0;
}

int VeSTGetFontSize(CVeST* effect) {
    CDrawContext* context = VeSTGetPaintContext(effect);
    return context ? static_cast<int>(context->getFontSize()) : 0;
}

int VeSTMoveTo(CVeST* effect, double x, double y) {
    return OnContext(effect, [&](CDrawContext& context) { context.moveTo(CPoint{x, y}); });
}

int VeSTLineTo(CVeST* effect, double x, double y) {
    return OnContext(effect, [&](CDrawContext& context) { context.lineTo(CPoint{x, y}); });
}

int VeSTDrawArc(CVeST* effect, double left, double top, double right, double bottom,
                float startAngle, float endAngle, int style) {
    return OnContext(effect, [&](CDrawContext& context) {
        context.drawArc(Rect(left, top, right, bottom), startAngle, endAngle, style);
    });
}

int VeSTDrawRect(CVeST* effect, double left, double top, double right, double bottom, int style) {
    return OnContext(effect, [&](CDrawContext& context) {
        context.drawRect(Rect(left, top, right, bottom), style);
    });
}

int VeSTDrawEllipse(CVeST* effect, double left, double top, double right, double bottom,
                    int style) {
    return OnContext(effect, [&](CDrawContext& context) {
        context.drawEllipse(Rect(left, top, right, bottom), style);
    });
}

int VeSTDrawStringInRect(CVeST* effect, const char* text, double left, double top, double right,
                         double bottom, unsigned char, int align) {
    return OnContext(effect, [&](CDrawContext& context) {
        context.drawString(text, Rect(left, top, right, bottom), align, true);
    });
}

int VeSTDrawStringAtPoint(CVeST* effect, const char* text, double x, double y,
                          unsigned char antialias) {
    return OnContext(effect, [&](CDrawContext& context) {
        context.drawString(text, CPoint{x, y}, antialias != 0);
    });
}

int VeSTDrawStringAligned(CVeST* effect, const char* text, double left, double top, double right,
                          double bottom, int align, unsigned char antialias) {
    return OnContext(effect, [&](CDrawContext& context) {
        context.drawString(text, Rect(left, top, right, bottom), align, antialias != 0);
    });
}

int VeSTDrawPoint(CVeST* effect, double x, double y, int red, int green, int blue, int alpha) {
    return OnContext(effect, [&](CDrawContext& context) {
        context.drawPoint(CPoint{x, y}, Color(red, green, blue, alpha));
    });
}

int VeSTGetPoint(CVeST* effect, double x, double y, std::int32_t* red, std::int32_t* green,
                 std::int32_t* blue, std::int32_t* alpha) {
    CDrawContext* context = VeSTGetPaintContext(effect);
    if (!context) {
        return 0;
    }
    CColor color = context->getPoint(CPoint{x, y});
    if (red) *red = color.red;
    if (green) *green = color.green;
    if (blue) *blue = color.blue;
    if (alpha) *alpha = color.alpha;
    return 1;
}

int VeSTSelectFont(CVeST* effect, const char* face, std::int32_t size, std::int32_t style) {
    CDrawContext* context = VeSTGetPaintContext(effect);
    if (!context || !face) {
        return 0;
    }
    context->setFont(VeSTGetFont(effect, face), size, style);
    return 1;
}
