#include "platform/gui/cairo/font_cache.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>

#include "platform/gui/font.h"

namespace platform {

namespace {

// Entries beyond these are dropped all at once: an editor needs a handful,
// a script that draws ever new texts must not make them grow for ever.
constexpr std::size_t kMostFonts = 32;
constexpr std::size_t kMostRuns = 512;

// Looked up by the request's and the text's own strings, without copies.
using FontKey = std::tuple<std::string, double, std::int32_t, bool>;
using RunKey = std::tuple<std::string, double, std::int32_t, bool, std::string>;

std::mutex cacheMutex;
std::map<FontKey, cairo_scaled_font_t*, std::less<>> fonts;  // one reference each
std::map<RunKey, GlyphRun, std::less<>> runs;

struct TextInRectHash {
    std::size_t operator()(const TextInRect& key) const {
        std::size_t hash = std::hash<std::string>()(key.text);
        hash = CombinedHash(hash, std::hash<std::string>()(key.face));
        hash = CombinedHash(hash, std::hash<std::uint32_t>()(key.color));
        hash = CombinedHash(
            hash, std::hash<std::int32_t>()((key.style * 4 + key.align) * 2 + key.antialias));
        for (double value : {key.size, key.width, key.height, key.x, key.y}) {
            hash = CombinedHash(hash, std::hash<double>()(value));
        }
        return hash;
    }
};

TextPictureStore<TextInRect, TextInRectHash> pictures;

auto KeyOf(const FontRequest& request) {
    return std::tie(request.face, request.size, request.style, request.antialias);
}

auto KeyOf(const FontRequest& request, const std::string& text) {
    return std::tie(request.face, request.size, request.style, request.antialias, text);
}

void DropFonts() {
    for (auto& entry : fonts) {
        cairo_scaled_font_destroy(entry.second);
    }
    fonts.clear();
}

cairo_scaled_font_t* MakeScaledFont(const FontRequest& request, cairo_surface_t* surface) {
    cairo_font_face_t* face = cairo_toy_font_face_create(
        request.face.c_str(),
        request.style == kItalicFace ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        request.style == kBoldFace ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_matrix_t fontMatrix;
    cairo_matrix_init_scale(&fontMatrix, request.size, request.size);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    // What cairo_t would make: the surface's options under the context's.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_surface_get_font_options(surface, options);
    cairo_font_options_t* own = cairo_font_options_create();
    // Unhinted metrics: the same widths in every mode and at every position.
    cairo_font_options_set_hint_metrics(own, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(
        own, request.antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_font_options_merge(options, own);
    cairo_scaled_font_t* font = cairo_scaled_font_create(face, &fontMatrix, &identity, options);
    cairo_font_options_destroy(own);
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
    return font;
}

// The cache's scaled font for a request, under the cache's lock.
cairo_scaled_font_t* KeptScaledFont(const FontRequest& request, cairo_surface_t* surface) {
    auto found = fonts.find(KeyOf(request));
    if (found == fonts.end()) {
        if (fonts.size() >= kMostFonts) {
            DropFonts();
        }
        std::unique_ptr<cairo_scaled_font_t, decltype(&cairo_scaled_font_destroy)> made(
            MakeScaledFont(request, surface), &cairo_scaled_font_destroy);
        found = fonts.emplace(KeyOf(request), made.get()).first;
        made.release();  // the cache's reference now
    }
    return found->second;
}

// The cache's glyph run of a text, shaped with font the first time, under
// the cache's lock.
const GlyphRun& KeptGlyphRun(const FontRequest& request, cairo_scaled_font_t* font,
                             const std::string& text) {
    auto found = runs.find(KeyOf(request, text));
    if (found != runs.end()) {
        return found->second;
    }
    GlyphRun run;
    cairo_glyph_t* made = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, text.c_str(), static_cast<int>(text.size()),
                                         &made, &count, nullptr, nullptr,
                                         nullptr) == CAIRO_STATUS_SUCCESS) {
        std::unique_ptr<cairo_glyph_t, decltype(&cairo_glyph_free)> glyphs(made, &cairo_glyph_free);
        run.glyphs.assign(glyphs.get(), glyphs.get() + count);
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(font, glyphs.get(), count, &extents);
        run.advance = extents.x_advance;
    }
    if (runs.size() >= kMostRuns) {
        runs.clear();
    }
    return runs.emplace(KeyOf(request, text), std::move(run)).first->second;
}

}  // namespace

cairo_scaled_font_t* CachedScaledFont(const FontRequest& request, cairo_surface_t* surface) {
    std::lock_guard<std::mutex> lock(cacheMutex);
    return cairo_scaled_font_reference(KeptScaledFont(request, surface));
}

GlyphRun CachedGlyphRun(const FontRequest& request, cairo_scaled_font_t* font,
                        const std::string& text) {
    std::lock_guard<std::mutex> lock(cacheMutex);
    return KeptGlyphRun(request, font, text);
}

double CachedTextAdvance(const FontRequest& request, cairo_surface_t* surface,
                         const std::string& text) {
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto found = runs.find(KeyOf(request, text));
    if (found != runs.end()) {
        return found->second.advance;
    }
    return KeptGlyphRun(request, KeptScaledFont(request, surface), text).advance;
}

std::shared_ptr<const TextPicture> KeptTextPicture(const TextInRect& text,
                                                   const std::function<TextPicture()>& draw) {
    return pictures.keptOrDrawn(text, draw);
}

}  // namespace platform
