// A draw context that records what it is asked to draw, with text 7 pixels
// wide per character, so that the drawing runtime can be checked call by call.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/draw_context.h"

class RecordingContext : public CDrawContext {
public:
    std::vector<std::string> calls;
    // When set, names each drawn bitmap in its record ("bitmap NAME 99x99 ...").
    std::function<std::string(const CBitmap&)> nameBitmap;

    // Draws as into width × height pixels.
    void setSize(double width, double height) { setSurfaceSize(width, height); }

    double getStringWidth(const char* text) override { return 7.0 * std::string(text).size(); }
    CColor getPoint(const CPoint&) override { return CColor{1, 2, 3, 4}; }
    void drawBitmap(const CBitmap& bitmap, const CRect& rect, const CPoint& offset,
                    std::uint8_t alpha) override {
        const std::string name = nameBitmap ? nameBitmap(bitmap) + " " : "";
        record("bitmap %s%gx%g %s from %g,%g alpha %d", name.c_str(), bitmap.getWidth(),
               bitmap.getHeight(), Rect(rect).c_str(), offset.x, offset.y, alpha);
    }

    static std::string Rect(const CRect& r) {
        char text[128];
        std::snprintf(text, sizeof text, "(%g,%g)-(%g,%g)", r.left, r.top, r.right, r.bottom);
        return text;
    }
    static std::string Color(CColor c) {
        char text[64];
        std::snprintf(text, sizeof text, "%d,%d,%d,%d", c.red, c.green, c.blue, c.alpha);
        return text;
    }

protected:
    void strokeLine(const CPoint& from, const CPoint& to) override {
        record("line (%g,%g)-(%g,%g) %s mode %d", from.x, from.y, to.x, to.y,
               Color(getFrameColor()).c_str(), getDrawMode());
    }
    void rectangle(const CRect& rect, std::int32_t style) override {
        record("rect %s style %d fill %s mode %d", Rect(rect).c_str(), style,
               Color(getFillColor()).c_str(), getDrawMode());
    }
    void ellipse(const CRect& rect, std::int32_t style) override {
        record("ellipse %s style %d", Rect(rect).c_str(), style);
    }
    void arc(const CRect& rect, float start, float end, std::int32_t style) override {
        record("arc %s %g %g style %d", Rect(rect).c_str(), start, end, style);
    }
    void setPixel(const CPoint& point, CColor color) override {
        record("point (%g,%g) %s", point.x, point.y, Color(color).c_str());
    }
    void textInRect(const char* text, const CRect& rect, std::int32_t align, bool) override {
        record("text '%s' %s align %d font %s %g style %d color %s", text, Rect(rect).c_str(),
               align, getFontName().c_str(), getFontSize(), getFontStyle(),
               Color(getFontColor()).c_str());
    }
    void textAtPoint(const char* text, const CPoint& point, bool) override {
        record("text '%s' at (%g,%g)", text, point.x, point.y);
    }

private:
    template <typename... Args>
    void record(const char* format, Args... args) {
        char text[512];
        std::snprintf(text, sizeof text, format, args...);
        calls.push_back(text);
    }
};
