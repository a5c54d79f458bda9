#include "platform/gui/text_pictures.h"

#include <algorithm>
#include <cmath>

namespace platform {

TextPicture InkOf(PixelRows picture, int width, int height, int offset) {
    PixelBox ink{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = picture.row(y);
        for (int x = 0; x < width; ++x) {
            if (row[x] != 0) {
                ink = PixelBox{std::min(ink.left, x), std::min(ink.top, y),
                               std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
            }
        }
    }
    if (ink.isEmpty()) {
        return TextPicture{};
    }
    TextPicture kept{
        ink.left + offset, ink.top + offset, ink.right - ink.left, ink.bottom - ink.top, {}};
    kept.pixels.reserve(static_cast<std::size_t>(kept.width) * kept.height);
    for (int y = ink.top; y < ink.bottom; ++y) {
        kept.pixels.insert(kept.pixels.end(), picture.row(y) + ink.left,
                           picture.row(y) + ink.right);
    }
    return kept;
}

std::optional<TextPlace> PlaceOfText(const CRect& rect, const PixelBox& clip) {
    constexpr double kLargest = 2048;
    if (!(rect.getWidth() <= kLargest && rect.getHeight() <= kLargest)) {
        return std::nullopt;
    }
    // The pixels a text in the rectangle can reach, a pixel of room around it.
    const double originX = std::floor(rect.left);
    const double originY = std::floor(rect.top);
    if (!(originX - 1 < clip.right && originX + kLargest + 2 > clip.left &&
          originY - 1 < clip.bottom && originY + kLargest + 2 > clip.top)) {
        return TextPlace{};
    }
    return TextPlace{true, static_cast<int>(originX), static_cast<int>(originY),
                     rect.left - originX, rect.top - originY};
}

void LayTextPicture(PixelRows pixels, const PixelBox& clip, const TextPicture& picture, int originX,
                    int originY) {
    const int left = originX + picture.left;
    const int top = originY + picture.top;
    PixelBox box =
        Intersection(PixelBox{left, top, left + picture.width, top + picture.height}, clip);
    if (!box.isEmpty()) {
        BlendImage(pixels, box,
                   picture.pixels.data() + (box.top - top) * picture.width + (box.left - left),
                   picture.width, 255);
    }
}

}  // namespace platform
