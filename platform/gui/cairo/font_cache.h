// Scaled fonts, the glyphs of texts and the pictures of texts in
// rectangles, kept for the whole process between paints: looking a face up,
// shaping a text and rasterising its glyphs are most of what a text costs,
// and an editor draws the same few texts every frame.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gui/text_pictures.h"

namespace platform {

// A font as a draw context asks for it.
struct FontRequest {
    std::string face;
    double size = 0;
    std::int32_t style = 0;  // the one style bit that applies, or 0
    bool antialias = false;
};

// The glyphs of a text laid out from (0, 0), and how far it advances.
struct GlyphRun {
    std::vector<cairo_glyph_t> glyphs;
    double advance = 0;
};

// The scaled font cairo makes for the request on an image surface like
// surface, with unhinted metrics; the caller owns one reference.
cairo_scaled_font_t* CachedScaledFont(const FontRequest& request, cairo_surface_t* surface);

// The glyphs of a valid UTF-8 text in the font of a request, shaped with
// font (the request's scaled font) the first time.
GlyphRun CachedGlyphRun(const FontRequest& request, cairo_scaled_font_t* font,
                        const std::string& text);

// How far a valid UTF-8 text in the font of a request advances: its glyph
// run's advance, shaped in the request's scaled font for surfaces like
// surface the first time.
double CachedTextAdvance(const FontRequest& request, cairo_surface_t* surface,
                         const std::string& text);

// What a text's picture in a rectangle depends on: the text (valid UTF-8),
// its font (face, size, the one style bit that applies), its colour
// (packed), its alignment, whether its glyphs are antialiased, the
// rectangle's size and where the rectangle's top-left corner lies within
// its pixel (0 to below 1 across and down).
struct TextInRect {
    std::string text;
    std::string face;
    double size = 0;
    std::int32_t style = 0;
    std::uint32_t color = 0;
    std::int32_t align = 0;
    bool antialias = false;
    double width = 0;
    double height = 0;
    double x = 0;
    double y = 0;

    auto tied() const {
        return std::tie(text, face, size, style, color, align, antialias, width, height, x, y);
    }
    bool operator==(const TextInRect& other) const { return tied() == other.tied(); }
};

// The picture kept of a text, or the one draw makes of it the first time.
std::shared_ptr<const TextPicture> KeptTextPicture(const TextInRect& text,
                                                   const std::function<TextPicture()>& draw);

}  // namespace platform
