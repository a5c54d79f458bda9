// A draw context that draws nothing and checks what it is asked to draw:
// every coordinate a back end would get is a finite number. It stands in for
// a window's context, so that a paint costs only the drawing runtime's work.
#pragma once

#include <cmath>
#include <cstring>

#include "broken_property.h"
#include "platform/gui/draw_context.h"

class CheckingContext : public CDrawContext {
public:
    double getStringWidth(const char* text) override {
        return 7.0 * static_cast<double>(std::strlen(text));
    }
    CColor getPoint(const CPoint& point) override {
        expectFinite(point);
        return kBlackCColor;
    }
    void drawBitmap(const CBitmap&, const CRect& destination, const CPoint& offset,
                    std::uint8_t) override {
        expectFinite(destination);
        expectFinite(offset);
    }

protected:
    void strokeLine(const CPoint& from, const CPoint& to) override {
        expectFinite(from);
        expectFinite(to);
    }
    void rectangle(const CRect& rect, std::int32_t) override { expectFinite(rect); }
    void ellipse(const CRect& rect, std::int32_t) override { expectFinite(rect); }
    void arc(const CRect& rect, float startAngle, float endAngle, std::int32_t) override {
        expectFinite(rect);
        expectFinite(startAngle, endAngle);
    }
    void setPixel(const CPoint& point, CColor) override { expectFinite(point); }
    void textInRect(const char*, const CRect& rect, std::int32_t, bool) override {
        expectFinite(rect);
    }
    void textAtPoint(const char*, const CPoint& point, bool) override { expectFinite(point); }

private:
    static void expectFinite(double a, double b) {
        Check(std::isfinite(a) && std::isfinite(b), "drawing gets finite coordinates");
    }
    static void expectFinite(const CPoint& point) { expectFinite(point.x, point.y); }
    static void expectFinite(const CRect& rect) {
        expectFinite(rect.left, rect.top);
        expectFinite(rect.right, rect.bottom);
    }
};
