#include "gfx/draw_bridge.h"

#include <cctype>
#include <string>

#include "platform/gui/draw_context.h"
#include "shell/cvest.h"

namespace {

CDrawContext* ContextOf(CVeST* effect) {
    return effect ? effect->drawContext : nullptr;
}

CColor Color(int red, int green, int blue, int alpha) {
    return CColor{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                  static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(alpha)};
}

CRect Rect(double left, double top, double right, double bottom) {
    return CRect{left, top, right, bottom};
}

bool SameFace(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return i == a.size() && !b[i];
}

}  // namespace

int VeSTSetDrawMode(CVeST* effect, int mode) {
    CDrawContext* context = ContextOf(effect);
    if (!context) {
        return 0;
    }
    context->setDrawMode(mode);
    return 1;
}

int VeSTSetFontColor(CVeST* effect, int red, int green, int blue, int alpha) {
    CDrawContext* context = ContextOf(effect);
    if (!context) {
        return 0;
    }
    context->setFontColor(Color(red, green, blue, alpha));
    return 1;
}

int VeSTSetFillColor(CVeST* effect, int red, int green, int blue, int alpha) {
    CDrawContext* context = ContextOf(effect);
    if (!context) {
        return 0;
    }
    context->setFillColor(Color(red, green, blue, alpha));
    return 1;
}

int VeSTSetFrameColor(CVeST* effect, int red, int green, int blue, int alpha) {
    CDrawContext* context = ContextOf(effect);
    if (!context) {
        return 0;
    }
    context->setFrameColor(Color(red, green, blue, alpha));
    return 1;
}

double VeSTGetStringWidth(CVeST* effect, const char* text) {
    CDrawContext* context = ContextOf(effect);
    return context && text ? context->getStringWidth(text) : 0.0;
}

int VeSTGetFontSize(CVeST* effect) {
    CDrawContext* context = ContextOf(effect);
    return context ? static_cast<int>(context->getFontSize()) : 0;
}

int VeSTMoveTo(CVeST* effect, double x, double y) {
    CDrawContext* context = ContextOf(effect);
    if (!context) {
        return 0;
    }
    context->moveTo(CPoint{x, y});
    return 1;
}

int VeSTLineTo(CVeST* effect, double x, double y) {
    CDrawContext* context = ContextOf(effect);
    if (!context) {
        return 0;
    }
    context->lineTo(CPoint{x, y});
    return 1;
}

int VeSTDrawArc(CVeST* effect, double left, double top, double right, double bottom,
                float startAngle, float endAngle, int style) {
    CDrawContext* context = ContextOf(effect);
    if (!context) {
        return 0;
    }
    context->drawArc(Rect(left, top, right, bottom), startAngle, endAngle, style);
    return 1;
}

int VeSTDrawRect(CVeST* effect, double left, double top, double right, double bottom, int style) {
    CDrawContext* context = ContextOf(effect);
    if (!context) {
        return 0;
    }
    context->drawRect(Rect(left, top, right, bottom), style);
    return 1;
}

int VeSTDrawEllipse(CVeST* effect, double left, double top, double right, double bottom,
                    int style) {
    CDrawContext* context = ContextOf(effect);
    if (!context) {
        return 0;
    }
    context->drawEllipse(Rect(left, top, right, bottom), style);
    return 1;
}

int VeSTDrawStringInRect(CVeST* effect, const char* text, double left, double top, double right,
                         double bottom, unsigned char, int align) {
    CDrawContext* context = ContextOf(effect);
    if (!context) {
        return 0;
    }
    context->drawString(text, Rect(left, top, right, bottom), align, true);
    return 1;
}

int VeSTDrawStringAtPoint(CVeST* effect, const char* text, double x, double y,
                          unsigned char antialias) {
    CDrawContext* context = ContextOf(effect);
    if (!context) {
        return 0;
    }
    context->drawString(text, CPoint{x, y}, antialias != 0);
    return 1;
}

int VeSTDrawStringAligned(CVeST* effect, const char* text, double left, double top,
                          double right, double bottom, int align, unsigned char antialias) {
    CDrawContext* context = ContextOf(effect);
    if (!context) {
        return 0;
    }
    context->drawString(text, Rect(left, top, right, bottom), align, antialias != 0);
    return 1;
}

int VeSTDrawPoint(CVeST* effect, double x, double y, int red, int green, int blue, int alpha) {
    CDrawContext* context = ContextOf(effect);
    if (!context) {
        return 0;
    }
    context->drawPoint(CPoint{x, y}, Color(red, green, blue, alpha));
    return 1;
}

int VeSTGetPoint(CVeST* effect, double x, double y, std::int32_t* red, std::int32_t* green,
                 std::int32_t* blue, std::int32_t* alpha) {
    CDrawContext* context = ContextOf(effect);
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
    CDrawContext* context = ContextOf(effect);
    if (!context || !face) {
        return 0;
    }
    for (auto font = effect->fonts.rbegin(); font != effect->fonts.rend(); ++font) {
        if (SameFace((*font)->getName(), face)) {
            context->setFont(*font, size, style);
            return 1;
        }
    }
    auto* font = new CFontDesc(face, 0, 0);
    effect->fonts.push_back(font);
    context->setFont(font, size, style);
    return 1;
}
