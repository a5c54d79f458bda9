// The script's drawing vocabulary: the drawing state, text, rectangles,
// lines and images by slot, drawn through the drawing bridge.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "runtime/fonts.h"

struct VeSTBitmap;

struct TRunelImage {
    VeSTBitmap* handle = nullptr;  // null until a load was tried
    double width = 0.0;
    double height = 0.0;
};

class CRunelGraphics : public CRunelFonts {
public:
    ~CRunelGraphics() override;

    std::map<std::int32_t, TRunelImage> ImageTable;
    double PenX = 0.0;
    double PenY = 0.0;

    // The script's drawing variables, 0 to 1 each; alpha 1 is opaque.
    double ColorRed = 0.0;
    double ColorGreen = 0.0;
    double ColorBlue = 0.0;
    double ColorAlpha = 0.0;
    double ClearColor = 0.0;  // 0: no clear at the start of a frame
    double SurfaceWidth = 0.0;
    double SurfaceHeight = 0.0;

    double DrawString(double key);
    double DrawNumber(double value, double decimals);
    double FillRect(double x, double y, double width, double height);
    void Line(double x1, double y1, double x2, double y2);
    void LineTo(double x, double y);
    double DrawImage(double slot, double scale, double rotation, double sourceX, double sourceY);
    TRunelImage& ImageAt(std::int32_t slot);

    // A colour component as the byte handed to the platform.
    static int ColorByte(double component);

protected:
    // The clear of the frame-start steps.
    void ClearSurface();

private:
    void DrawText(const std::string& text);
};
