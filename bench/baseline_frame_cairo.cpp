/*
 * Draws the baseline's frame with plain cairo calls into an image surface kept from one frame to
 * the next. The constructor decodes the images once; each draw makes a new context, paints the
 * layers from back to front and flushes. readBack then turns the premultiplied pixels of the last
 * frame drawn into straight RGBA.
 */
#include <cairo.h>

#include <cstdint>
#include <string>

#include "bench/baseline_frame.h"
#include "platform/gui/cairo/cairo_draw_context.h"
#include "platform/gui/rgba_rows.h"

namespace mv::bench {

namespace {

// A file cairo can't read gives a surface in an error state, not a null pointer. The caller owns
// the result.
cairo_surface_t* Image(const char* name) {
    static const std::string folder = MV_RESOURCES_DIR;
    return cairo_image_surface_create_from_png((folder + "/" + name).c_str());
}

// cairo's whole coordinates lie on pixel edges: with the half added, a line of width 1 at y = 15
// fills row 15 alone instead of half covering rows 14 and 15.
void Line(cairo_t* cr, double x1, double y1, double x2, double y2) {
    cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
    cairo_stroke(cr);
}

void DrawTexts(cairo_t* cr) {
    cairo_select_font_face(cr, "Courier New", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    static const char* const texts[] = {"v",
                                        "20260721",
                                        "LEFT channel = White",
                                        "RIGHT channel = Red",
                                        "1970/1980 typical ceiling",
                                        "1990 typical ceiling"};
    static const double at[][2] = {{15, 96}, {22, 96}, {10, 381}, {10, 391}, {10, 166}, {160, 11}};
    for (int i = 0; i < 6; ++i) {
        cairo_set_source_rgba(cr, 1, 1, 0, 0.5);
        cairo_move_to(cr, at[i][0], at[i][1]);
        cairo_show_text(cr, texts[i]);
    }
}

// The 100 points make 99 segments from x = 0 to x = 400. A value of 0 lies at the bottom and one
// equal to `step` at the top: 0.25 with a step of 0.5 gives y = 200. `greenBlue` 1 makes the trace
// white, 0 red.
void DrawTrace(cairo_t* cr, const std::array<double, kPoints>& history, double step,
               double greenBlue) {
    cairo_set_source_rgba(cr, 1, greenBlue, greenBlue, 0.5);
    for (int k = 0; k + 1 < kPoints; ++k) {
        Line(cr, k * 400.0 / 99, (1 - history[k] / step) * 400, (k + 1) * 400.0 / 99,
             (1 - history[k + 1] / step) * 400);
    }
}

}  // namespace

struct BaselineFrame::Library {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_surface_t* images[3] = {Image("0.png"), Image("1.png"), Image("2.png")};

    ~Library() {
        for (cairo_surface_t* image : images) cairo_surface_destroy(image);
        cairo_surface_destroy(surface);
    }
};

BaselineFrame::BaselineFrame() : library(std::make_unique<Library>()) {}
// Defined here, where Library is complete, as unique_ptr needs to delete it.
BaselineFrame::~BaselineFrame() = default;

void BaselineFrame::draw(const Traces& traces) {
    cairo_t* cr = cairo_create(library->surface);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, library->images[0], 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_rectangle(cr, 0, 0, 120, 110);
    cairo_fill(cr);
    for (int i = 1; i < 3; ++i) {
        cairo_set_source_surface(cr, library->images[i], 0, 0);
        cairo_paint(cr);
    }
    DrawTexts(cr);
    // A new context starts with a width of 2, so this is set at each frame.
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0.5, 0.5, 0, 0.95);
    Line(cr, 100, 15, 390, 15);
    Line(cr, 10, 170, 390, 170);
    DrawTrace(cr, traces.left, traces.fullScaleStep, 1);
    DrawTrace(cr, traces.right, traces.fullScaleStep, 0);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    Line(cr, 0, 0, 399, 0);
    Line(cr, 399, 0, 399, 399);
    Line(cr, 399, 399, 0, 399);
    Line(cr, 0, 399, 0, 0);
    cairo_destroy(cr);
    // Completes pending drawing before readBack reads the surface's memory directly.
    cairo_surface_flush(library->surface);
}

void BaselineFrame::readBack(unsigned char* rgba) const {
    const unsigned char* data = cairo_image_surface_get_data(library->surface);
    int stride = cairo_image_surface_get_stride(library->surface);
    for (int y = 0; y < kSize; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < kSize; ++x, rgba += 4) {
            std::uint32_t pixel = row[x];
            auto alpha = pixel >> 24;
            for (int c = 0; c < 3; ++c) {
                // Shifts of 16, 8 and 0 take red, green and blue out of the native-endian word.
                std::uint32_t channel = (pixel >> (16 - 8 * c)) & 0xFF;
                rgba[c] = static_cast<unsigned char>(
                    alpha == 255 ? channel : platform::Unpremultiply(channel, alpha ? alpha : 1));
            }
            rgba[3] = static_cast<unsigned char>(alpha);
        }
    }
}

}  // namespace mv::bench
