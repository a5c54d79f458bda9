// Texts as GDI+ draws them, kept for the process as premultiplied pixels,
// and the widths GDI+ measures for them: rasterising and measuring glyphs
// costs GDI+ far more than laying kept pixels over a picture. Both stores
// are bounded (see platform/gui/text_pictures.h). Any thread may use them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "platform/gui/text_pictures.h"

namespace platform::win32 {

// What a text's width depends on: the text and the font.
struct TextFont {
    std::wstring text;
    std::string face;
    double size = 0;
    std::int32_t style = 0;  // GDI+'s font style

    auto tied() const { return std::tie(text, face, size, style); }
    bool operator==(const TextFont& other) const { return tied() == other.tied(); }
};

// What a text's picture in a rectangle depends on besides: its colour
// (straight 0xAARRGGBB), whether its glyphs are antialiased, its alignment,
// the rectangle's size and where the rectangle's top-left corner lies
// within its pixel (0 to below 1 across and down).
struct TextInRect {
    TextFont font;
    std::uint32_t argb = 0;
    bool antialias = false;
    std::int32_t align = 0;
    double width = 0;
    double height = 0;
    double x = 0;
    double y = 0;

    auto tied() const { return std::tie(font, argb, antialias, align, width, height, x, y); }
    bool operator==(const TextInRect& other) const { return tied() == other.tied(); }
};

std::optional<double> FindTextWidth(const TextFont& text);
void KeepTextWidth(const TextFont& text, double width);

std::shared_ptr<const TextPicture> FindTextPicture(const TextInRect& text);
// Pictures of more than a quarter of the bound are not kept.
void KeepTextPicture(const TextInRect& text, std::shared_ptr<const TextPicture> picture);
// The picture kept of a text, or the one draw makes of it the first time.
std::shared_ptr<const TextPicture> KeptTextPicture(const TextInRect& text,
                                                   const std::function<TextPicture()>& draw);

}  // namespace platform::win32
