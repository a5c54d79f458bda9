#include "runtime/graphics.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "gfx/draw_bridge.h"
#include "gfx/image_bridge.h"
#include "runtime/paths.h"

CRunelGraphics::~CRunelGraphics() {
    for (auto& [slot, image] : ImageTable) {
        VeSTBitmapFree(image.handle);
    }
}

int CRunelGraphics::ColorByte(double component) {
    return std::clamp(ToInt(component * 255), 0, 255);
}

double CRunelGraphics::DrawString(double key) {
    std::string text = StringAt(key);
    DrawText(text);
    return 0;
}

double CRunelGraphics::DrawNumber(double value, double decimals) {
    // Text beyond 255 characters is cut there.
    char text[256];
    const std::int32_t precision = ToInt(decimals);
    // A whole number needs no decimal point, the one thing the locale would
    // change: written without printf, which costs more than drawing it.
    std::to_chars_result whole{};
    if (precision == 0 && std::isfinite(value) &&
        (whole = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 0))
                .ec == std::errc{}) {
        *whole.ptr = '\0';
    } else {
        std::snprintf(text, sizeof text, "%.*f", precision, value);
    }
    DrawText(text);
    return 0;
}

// Draws text line by line from the pen, each line in a box of TextHeight + 2;
// the pen ends at the end of the last line, on its row.
void CRunelGraphics::DrawText(const std::string& text) {
    VeSTSetFontColor(HostEffect, ColorByte(ColorRed), ColorByte(ColorGreen), ColorByte(ColorBlue),
                     ColorByte(ColorAlpha));
    VeSTSetDrawMode(HostEffect, 3);
    std::size_t position = 0;
    double width = 0;
    while (true) {
        std::size_t end = std::min(text.find('\n', position), text.size());
        std::string line = text.substr(position, end - position);
        width = VeSTGetStringWidth(HostEffect, line.c_str());
        VeSTDrawStringInRect(HostEffect, line.c_str(), PenX, PenY, PenX + width,
                             PenY + TextHeight + 2, 0, 0);
        if (end == text.size()) {
            break;
        }
        PenY = PenY + TextHeight;
        position = end + 1;
    }
    PenX = PenX + width;
}

double CRunelGraphics::FillRect(double x, double y, double width, double height) {
    PenX = Sanitize(x + width);
    PenY = Sanitize(y + height);
    VeSTSetFillColor(HostEffect, ColorByte(ColorRed), ColorByte(ColorGreen), ColorByte(ColorBlue),
                     ColorByte(ColorAlpha));
    VeSTSetDrawMode(HostEffect, 0);
    VeSTDrawRect(HostEffect, std::floor(x), std::floor(y), std::floor(PenX), std::floor(PenY), 1);
    return 0;
}

void CRunelGraphics::Line(double x1, double y1, double x2, double y2) {
    VeSTSetFrameColor(HostEffect, ColorByte(ColorRed), ColorByte(ColorGreen), ColorByte(ColorBlue),
                      ColorByte(ColorAlpha));
    VeSTSetDrawMode(HostEffect, 3);
    VeSTMoveTo(HostEffect, x1, y1);
    PenX = x2;
    PenY = y2;
    VeSTLineTo(HostEffect, x2, y2);
}

void CRunelGraphics::LineTo(double x, double y) {
    Line(PenX, PenY, x, y);
}

void CRunelGraphics::ClearSurface() {
    if (ClearColor > -0.00001 && ClearColor < 0.00001) {
        return;
    }
    double truncated = std::trunc(ClearColor);
    auto color = std::isfinite(truncated) && std::fabs(truncated) < 9.2e18
                     ? static_cast<std::int64_t>(truncated)
                     : INT64_MIN;
    ColorRed = Sanitize(static_cast<double>(color & 255) / 255);
    ColorGreen = Sanitize(static_cast<double>((color >> 8) & 255) / 255);
    ColorBlue = Sanitize(static_cast<double>((color >> 16) & 255) / 255);
    PenX = 0;
    PenY = 0;
    ColorAlpha = 1;
    FillRect(0, 0, SurfaceWidth, SurfaceHeight);
}

TRunelImage& CRunelGraphics::ImageAt(std::int32_t slot) {
    TRunelImage& image = ImageTable[slot];
    if (image.handle) {
        return image;  // loaded once; a failed slot is not tried again
    }
    const std::string* fileName = FindFileName(slot);
    if (!fileName) {
        return image;
    }
    image.handle = VeSTBitmapNew();
    image.width = 0;
    image.height = 0;
    if (!VeSTBitmapLoadResourceId(image.handle, slot)) {
        // Not built in: the file beside the library, whose path is costly to find.
        std::string path = ModulePath(*fileName);
        if (!VeSTBitmapLoadFile(image.handle, path.c_str())) {
            DebugLog("Unable to load: " + path);
            return image;
        }
    }
    image.width = VeSTBitmapWidth(image.handle);
    image.height = VeSTBitmapHeight(image.handle);
    return image;
}

double CRunelGraphics::DrawImage(double slot, double, double, double sourceX, double sourceY) {
    TRunelImage& image = ImageAt(ToInt(slot));
    double width = Sanitize(image.width);
    double height = Sanitize(image.height);
    double x = PenX;
    double y = PenY;
    if (!VeSTBitmapDraw(image.handle, HostEffect, x, y, x + width, y + height, sourceX, sourceY)) {
        // The error marker: a red rectangle of the image's size, "ERROR" in yellow.
        VeSTSetFillColor(HostEffect, 255, 0, 0, 255);
        VeSTDrawRect(HostEffect, x, y, x + width, y + height, 1);
        VeSTSetFontColor(HostEffect, 255, 255, 0, 255);
        VeSTDrawStringInRect(HostEffect, "ERROR", x, y, x + width, y + height, 0, 1);
    }
    return 0;
}
