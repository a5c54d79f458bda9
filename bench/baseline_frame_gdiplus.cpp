/*
 * Draws the baseline's frame through GDI+'s flat functions into a pixel buffer of its own. Library
 * starts GDI+, then makes the surface over that buffer and the font, brushes, pens and images, all
 * of which are kept between frames. Each draw clears the surface, paints the layers from back to
 * front and flushes; readBack then converts the buffer itself, without asking GDI+ for the pixels.
 * It must follow a draw to have a frame to show.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/baseline_frame.h"

namespace mv::bench {

namespace {

namespace gdip = Gdiplus::DllExports;
using Gdiplus::REAL;

// GDI+ for the whole run.
void StartGdiplus() {
    // The static's initialiser runs once, however many Library objects are made. GDI+ is not shut
    // down when one of them goes, so another can still use it.
    static ULONG_PTR token = [] {
        ULONG_PTR started = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&started, &input, nullptr);
        return started;
    }();
    (void)token;
}

// A resource image decoded and turned into premultiplied pixels, as the
// plug-in keeps its images.
Gdiplus::GpBitmap* Image(const char* name) {
    const std::string path = std::string(MV_RESOURCES_DIR) + "/" + name;
    const std::wstring wide(path.begin(), path.end());
    Gdiplus::GpBitmap* decoded = nullptr;
    Gdiplus::GpBitmap* premultiplied = nullptr;
    UINT width = 0, height = 0;
    if (gdip::GdipCreateBitmapFromFile(wide.c_str(), &decoded) != Gdiplus::Ok) {
        return nullptr;
    }
    gdip::GdipGetImageWidth(decoded, &width);
    gdip::GdipGetImageHeight(decoded, &height);
    // Cloning the full area into another pixel format does the conversion, once, so that drawing
    // needn't premultiply at each frame. The clone is an image of its own: the decoded one is
    // disposed of, and the caller owns what is returned.
    gdip::GdipCloneBitmapAreaI(0, 0, static_cast<INT>(width), static_cast<INT>(height),
                               PixelFormat32bppPARGB, decoded, &premultiplied);
    gdip::GdipDisposeImage(decoded);
    return premultiplied;
}

// Packs components from 0 to 1 into a straight, not premultiplied, colour. Fractions are cut off,
// so 0.5 becomes 127, and Argb(1, 1, 0, 0.5) is 0x7FFFFF00. A component above 1 would spill into
// its neighbour's bits.
Gdiplus::ARGB Argb(double red, double green, double blue, double alpha) {
    auto byte = [](double value) { return static_cast<Gdiplus::ARGB>(value * 255); };
    return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

}  // namespace

struct BaselineFrame::Library {
    Library() {
        StartGdiplus();
        // The surface draws into `pixels` and doesn't copy it, with rows of 400 * 4 = 1600 bytes.
        // The vector must therefore keep its size and outlive the surface.
        gdip::GdipCreateBitmapFromScan0(kSize, kSize, kSize * 4, PixelFormat32bppPARGB,
                                        reinterpret_cast<BYTE*>(pixels.data()), &surface);
        gdip::GdipGetImageGraphicsContext(surface, &graphics);
        gdip::GdipSetPageUnit(graphics, Gdiplus::UnitPixel);
        // In this mode whole coordinates are pixel centres, so the lines need no half pixel added,
        // unlike cairo's.
        gdip::GdipSetPixelOffsetMode(graphics, Gdiplus::PixelOffsetModeNone);
        gdip::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
        gdip::GdipSetTextRenderingHint(graphics, Gdiplus::TextRenderingHintAntiAlias);
        gdip::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeNearestNeighbor);
        gdip::GdipCreateFontFamilyFromName(L"Courier New", nullptr, &family);
        gdip::GdipCreateFont(family, 11, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel, &font);
        Gdiplus::GpStringFormat* typographic = nullptr;
        gdip::GdipStringFormatGetGenericTypographic(&typographic);
        // The generic format is shared by GDI+; the clone is ours to delete. Typographic layout
        // leaves out the padding GDI+ otherwise puts around a text, which would shift it to the
        // right.
        gdip::GdipCloneStringFormat(typographic, &format);
        gdip::GdipCreateSolidFill(Argb(1, 1, 0, 0.5), &textBrush);
        gdip::GdipCreateSolidFill(Argb(0, 0, 0, 0.5), &pulseBrush);
        gdip::GdipCreatePen1(Argb(0.5, 0.5, 0, 0.95), 1, Gdiplus::UnitPixel, &ceilingPen);
        gdip::GdipCreatePen1(Argb(1, 1, 1, 0.5), 1, Gdiplus::UnitPixel, &leftPen);
        gdip::GdipCreatePen1(Argb(1, 0, 0, 0.5), 1, Gdiplus::UnitPixel, &rightPen);
        gdip::GdipCreatePen1(Argb(1, 0, 0, 1), 1, Gdiplus::UnitPixel, &framePen);
        for (int i = 0; i < 3; ++i) {
            images[i] = Image((std::to_string(i) + ".png").c_str());
        }
    }

    // The graphics goes before the surface it draws on, and the surface before `pixels`, which is
    // freed only after this body has run.
    ~Library() {
        for (Gdiplus::GpBitmap* image : images) gdip::GdipDisposeImage(image);
        for (Gdiplus::GpPen* pen : {ceilingPen, leftPen, rightPen, framePen})
            gdip::GdipDeletePen(pen);
        gdip::GdipDeleteBrush(textBrush);
        gdip::GdipDeleteBrush(pulseBrush);
        gdip::GdipDeleteStringFormat(format);
        gdip::GdipDeleteFont(font);
        gdip::GdipDeleteFontFamily(family);
        gdip::GdipDeleteGraphics(graphics);
        gdip::GdipDisposeImage(surface);
    }

    void image(int index) {
        UINT width = 0, height = 0;
        gdip::GdipGetImageWidth(images[index], &width);
        gdip::GdipGetImageHeight(images[index], &height);
        // The size is given in pixels because GDI+ would otherwise scale the image by the
        // resolution stored in it.
        gdip::GdipDrawImageRectI(graphics, images[index], 0, 0, static_cast<INT>(width),
                                 static_cast<INT>(height));
    }

    void texts() {
        static const wchar_t* const texts[] = {L"v",
                                               L"20260721",
                                               L"LEFT channel = White",
                                               L"RIGHT channel = Red",
                                               L"1970/1980 typical ceiling",
                                               L"1990 typical ceiling"};
        static const REAL at[][2] = {{15, 96},  {22, 96},  {10, 381},
                                     {10, 391}, {10, 166}, {160, 11}};
        for (int i = 0; i < 6; ++i) {
            // The point is the baseline; GDI+ places the top of the line.
            Gdiplus::RectF layout(at[i][0], at[i][1] - 9, 1e6f, 1e6f);
            // A length of -1 means the text ends at its null character. The huge layout box keeps
            // it from being wrapped or cut: the first text has its baseline at 96 and its box's
            // top at 87.
            gdip::GdipDrawString(graphics, texts[i], -1, font, &layout, format, textBrush);
        }
    }

    void line(Gdiplus::GpPen* pen, double x1, double y1, double x2, double y2) {
        gdip::GdipDrawLine(graphics, pen, static_cast<REAL>(x1), static_cast<REAL>(y1),
                           static_cast<REAL>(x2), static_cast<REAL>(y2));
    }

    // Joins neighbouring points, so the loop stops one short of the last. Height falls as the
    // value grows: with a step of 0.5, a value of 0.125 gives y = 300. `step` is a divisor and
    // must not be 0.
    void trace(Gdiplus::GpPen* pen, const std::array<double, kPoints>& history, double step) {
        for (int k = 0; k + 1 < kPoints; ++k) {
            line(pen, k * 400.0 / 99, (1 - history[k] / step) * 400, (k + 1) * 400.0 / 99,
                 (1 - history[k + 1] / step) * 400);
        }
    }

    // Initialised before the constructor's body runs, which hands its address to GDI+.
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kSize * kSize);
    Gdiplus::GpBitmap* surface = nullptr;
    Gdiplus::GpGraphics* graphics = nullptr;
    Gdiplus::GpFontFamily* family = nullptr;
    Gdiplus::GpFont* font = nullptr;
    Gdiplus::GpStringFormat* format = nullptr;
    Gdiplus::GpSolidFill* textBrush = nullptr;
    Gdiplus::GpSolidFill* pulseBrush = nullptr;
    Gdiplus::GpPen* ceilingPen = nullptr;
    Gdiplus::GpPen* leftPen = nullptr;
    Gdiplus::GpPen* rightPen = nullptr;
    Gdiplus::GpPen* framePen = nullptr;
    Gdiplus::GpBitmap* images[3] = {};
};

BaselineFrame::BaselineFrame() : library(std::make_unique<Library>()) {}
BaselineFrame::~BaselineFrame() = default;

void BaselineFrame::draw(const Traces& traces) {
    Library& gdiplus = *library;
    gdip::GdipGraphicsClear(gdiplus.graphics, Argb(0, 0, 0, 1));
    gdiplus.image(0);
    // With pixel centres on whole coordinates, starting at -0.5 puts the edges between pixels:
    // columns 0 to 119 and rows 0 to 109 are covered in full.
    gdip::GdipFillRectangle(gdiplus.graphics, gdiplus.pulseBrush, -0.5f, -0.5f, 120, 110);
    gdiplus.image(1);
    gdiplus.image(2);
    gdiplus.texts();
    gdiplus.line(gdiplus.ceilingPen, 100, 15, 390, 15);
    gdiplus.line(gdiplus.ceilingPen, 10, 170, 390, 170);
    gdiplus.trace(gdiplus.leftPen, traces.left, traces.fullScaleStep);
    gdiplus.trace(gdiplus.rightPen, traces.right, traces.fullScaleStep);
    gdiplus.line(gdiplus.framePen, 0, 0, 399, 0);
    gdiplus.line(gdiplus.framePen, 399, 0, 399, 399);
    gdiplus.line(gdiplus.framePen, 399, 399, 0, 399);
    gdiplus.line(gdiplus.framePen, 0, 399, 0, 0);
    // Waits until the drawing is done, so that the time of a draw includes it and readBack finds
    // the finished frame in `pixels`.
    gdip::GdipFlush(gdiplus.graphics, Gdiplus::FlushIntentionSync);
}

void BaselineFrame::readBack(unsigned char* rgba) const {
    // The rows follow each other without gaps, so one pass over the words takes the pixels in
    // order.
    for (std::uint32_t pixel : library->pixels) {
        const std::uint32_t alpha = pixel >> 24;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t channel = (pixel >> (16 - 8 * c)) & 0xFF;
            // Undoes the premultiplying, rounded to nearest: channel 64 with alpha 128 gives
            // (16320 + 64) / 128 = 128. Alpha 0 is handled apart to avoid dividing by it, and the
            // cap holds a channel larger than its alpha within a byte.
            rgba[c] = static_cast<unsigned char>(
                alpha == 0 ? 0 : std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
        }
        rgba[3] = static_cast<unsigned char>(alpha);
        rgba += 4;
    }
}

}  // namespace mv::bench
