// Draws the plug-in's four images with cairo and writes them as PNG files:
//   0.png  99x99 RGB   the VARNHOLME logo, a slew-limited wave in teal
//   1.png  99x99 RGBA  blue caption along the bottom edge, in the corner right of the
//                      version label's box (15, 85)-(78, 100), which it leaves clear
//   2.png  99x99 RGBA  red caption along the top edge
//   3.png  50x50 RGBA  a lit rounded square with a soft glow
// Usage: draw_images <output folder>
// The text uses Liberation Sans and Sans Narrow (fonts-liberation), so a redraw on another
// machine gives the same pixels only with the same font and cairo.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb {
    double r, g, b;
};

constexpr Rgb hex(std::uint32_t v) {
    return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

constexpr Rgb kTeal = hex(0x2EC4B6);
constexpr Rgb kTealDeep = hex(0x20B2AA);
constexpr Rgb kTealLight = hex(0xB8F4EE);
constexpr Rgb kGround = hex(0x0B1416);
constexpr Rgb kBlue = hex(0x3D8BFF);
constexpr Rgb kRed = hex(0xE0403A);

void setColor(cairo_t* cr, Rgb c, double a = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

// One box-blur pass along rows (horizontal) or columns over premultiplied
// ARGB32 pixels; three passes come close to a Gaussian.
void boxPass(std::uint8_t* data, int w, int h, int stride, int radius, bool horizontal) {
    const int n = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    const int window = 2 * radius + 1;
    std::vector<std::uint32_t> in(n);
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> std::uint32_t* {
            const int x = horizontal ? i : line;
            const int y = horizontal ? line : i;
            return reinterpret_cast<std::uint32_t*>(data + y * stride) + x;
        };
        for (int i = 0; i < n; ++i) in[i] = *at(i);
        for (int i = 0; i < n; ++i) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int k = i - radius; k <= i + radius; ++k) {
                if (k < 0 || k >= n) continue;  // outside counts as transparent
                for (int c = 0; c < 4; ++c) sum[c] += (in[k] >> (8 * c)) & 0xFF;
            }
            std::uint32_t px = 0;
            for (int c = 0; c < 4; ++c) px |= ((sum[c] + window / 2) / window) << (8 * c);
            *at(i) = px;
        }
    }
}

void blur(cairo_surface_t* s, int radius) {
    cairo_surface_flush(s);
    std::uint8_t* data = cairo_image_surface_get_data(s);
    const int w = cairo_image_surface_get_width(s);
    const int h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(data, w, h, stride, radius, true);
        boxPass(data, w, h, stride, radius, false);
    }
    cairo_surface_mark_dirty(s);
}

// Paints a blurred copy of whatever `draw` makes onto cr, `strength` times
// (more copies make a brighter halo without widening it).
template <class Draw>
void glow(cairo_t* cr, int w, int h, int radius, double alpha, int strength, Draw draw) {
    cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* lc = cairo_create(layer);
    draw(lc);
    cairo_destroy(lc);
    blur(layer, radius);
    for (int i = 0; i < strength; ++i) {
        cairo_set_source_surface(cr, layer, 0, 0);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_surface_destroy(layer);
}

void setTextFont(cairo_t* cr, const char* family, cairo_font_weight_t weight, double size) {
    cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, weight);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
}

// Draws `text` centred on x = cx with letters `spacing` px apart beyond their
// own advance, shrinking the size until the ink fits in `maxWidth`. `y` is the
// baseline, or the top of the capitals when `fromTop`.
void caption(cairo_t* cr, const std::string& text, const char* family, cairo_font_weight_t weight,
             double size, double spacing, double cx, double y, double maxWidth, bool fromTop) {
    double width = 0, left = 0;
    cairo_text_extents_t all{};
    for (;; size -= 0.25) {
        setTextFont(cr, family, weight, size);
        cairo_text_extents(cr, text.c_str(), &all);
        width = all.width + spacing * (text.size() - 1);
        left = all.x_bearing;
        if (width <= maxWidth || size < 6) break;
    }
    double x = cx - width / 2 - left;
    if (fromTop) {
        cairo_text_extents_t cap{};
        cairo_text_extents(cr, "M", &cap);
        y -= cap.y_bearing;  // y_bearing is negative: the cap height above the baseline
    }
    for (char ch : text) {
        const char one[2] = {ch, 0};
        cairo_text_extents_t e{};
        cairo_text_extents(cr, one, &e);
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, one);
        x += e.x_advance + spacing;
    }
}

bool save(cairo_surface_t* s, const std::string& path) {
    const cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
    if (st != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "draw_images: %s: %s\n", path.c_str(), cairo_status_to_string(st));
        return false;
    }
    return true;
}

// The wave of the logo: a square wave whose rising edges are sheer and whose
// falling edge is slew-limited, the thing the meter measures.
void wavePath(cairo_t* cr) {
    const double lo = 58, hi = 26;
    cairo_move_to(cr, 10, lo);
    cairo_line_to(cr, 24, lo);
    cairo_line_to(cr, 27, hi);
    cairo_line_to(cr, 45, hi);
    cairo_line_to(cr, 71, lo);
    cairo_line_to(cr, 75, lo);
    cairo_line_to(cr, 78, hi);
    cairo_line_to(cr, 89, hi);
}

bool drawLogo(const std::string& path) {
    const int w = 99, h = 99;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);

    // Ground: near-black, a touch lighter behind the wave.
    cairo_pattern_t* bg = cairo_pattern_create_radial(49.5, 44, 4, 49.5, 49.5, 70);
    cairo_pattern_add_color_stop_rgb(bg, 0, 0.075, 0.135, 0.145);
    cairo_pattern_add_color_stop_rgb(bg, 1, kGround.r * 0.8, kGround.g * 0.8, kGround.b * 0.8);
    cairo_set_source(cr, bg);
    cairo_paint(cr);
    cairo_pattern_destroy(bg);

    // A faint grid, as on a scope. No frame: the captions lie over the edges.
    cairo_set_line_width(cr, 1);
    setColor(cr, kTealDeep, 0.12);
    for (double gx = 19.5; gx < 90; gx += 16) {
        cairo_move_to(cr, gx, 16);
        cairo_line_to(cr, gx, 66);
    }
    for (double gy = 26.5; gy < 66; gy += 16) {
        cairo_move_to(cr, 8, gy);
        cairo_line_to(cr, 91, gy);
    }
    cairo_stroke(cr);

    // Halo, line, and a pale core so the line looks lit.
    auto stroke = [](double width) {
        return [width](cairo_t* c) {
            cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
            cairo_set_line_width(c, width);
            setColor(c, kTeal);
            wavePath(c);
            cairo_stroke(c);
        };
    };
    glow(cr, w, h, 4, 0.55, 2, stroke(5));
    stroke(2.6)(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 0.9);
    setColor(cr, kTealLight, 0.75);
    wavePath(cr);
    cairo_stroke(cr);

    // The vendor's name, small and spaced, with a glow of its own.
    auto name = [](cairo_t* c) {
        setColor(c, kTeal);
        caption(c, "VARNHOLME", "Liberation Sans", CAIRO_FONT_WEIGHT_BOLD, 8.5, 1.6, 49.5, 80, 84,
                false);
    };
    glow(cr, w, h, 2, 0.6, 1, name);
    name(cr);

    cairo_destroy(cr);
    const bool ok = save(s, path);
    cairo_surface_destroy(s);
    return ok;
}

bool drawCaption(const std::string& path, const std::string& text, Rgb color, bool top) {
    const int w = 99, h = 99;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    setColor(cr, color);
    if (top)
        caption(cr, text, "Liberation Sans Narrow", CAIRO_FONT_WEIGHT_BOLD, 13, 0.5, 49.5, 2, 94,
                true);
    else
        caption(cr, text, "Liberation Sans Narrow", CAIRO_FONT_WEIGHT_BOLD, 10, 0, 89, 96, 17,
                false);
    cairo_destroy(cr);
    const bool ok = save(s, path);
    cairo_surface_destroy(s);
    return ok;
}

void roundedSquare(cairo_t* cr, double x, double y, double size, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + size - r, y + r, r, -1.5708, 0);
    cairo_arc(cr, x + size - r, y + size - r, r, 0, 1.5708);
    cairo_arc(cr, x + r, y + size - r, r, 1.5708, 3.14159);
    cairo_arc(cr, x + r, y + r, r, 3.14159, 4.71239);
    cairo_close_path(cr);
}

bool drawGlowSquare(const std::string& path) {
    const int w = 50, h = 50;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);

    glow(cr, w, h, 4, 0.7, 2, [](cairo_t* c) {
        setColor(c, kTeal);
        roundedSquare(c, 10, 10, 30, 7);
        cairo_fill(c);
    });
    // The square itself, pale at the centre, its edge softened by a light blur.
    glow(cr, w, h, 1, 1.0, 1, [](cairo_t* c) {
        cairo_pattern_t* lit = cairo_pattern_create_radial(25, 23, 1, 25, 25, 19);
        cairo_pattern_add_color_stop_rgba(lit, 0, kTealLight.r, kTealLight.g, kTealLight.b, 0.95);
        cairo_pattern_add_color_stop_rgba(lit, 1, kTeal.r, kTeal.g, kTeal.b, 0.85);
        cairo_set_source(c, lit);
        roundedSquare(c, 13, 13, 24, 5);
        cairo_fill(c);
        cairo_pattern_destroy(lit);
    });

    cairo_destroy(cr);
    const bool ok = save(s, path);
    cairo_surface_destroy(s);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_images <output folder>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = drawLogo(dir + "0.png");
    ok = drawCaption(dir + "1.png", "audio", kBlue, false) && ok;
    ok = drawCaption(dir + "2.png", "MORROWVANTAGE", kRed, true) && ok;
    ok = drawGlowSquare(dir + "3.png") && ok;
    return ok ? 0 : 1;
}
