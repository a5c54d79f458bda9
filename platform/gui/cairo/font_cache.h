// Scaled fonts and the glyphs of texts, kept for the whole process between
// paints: looking a face up and shaping a text are most of what a text
// costs, and an editor draws the same few texts every frame.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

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

}  // namespace platform
