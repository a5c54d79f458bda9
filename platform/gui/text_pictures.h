// Texts kept as the premultiplied pixels a back end's text drawing gives
// them over transparent pixels, and laid from there over a picture: an
// editor draws the same few texts every frame, and rasterising glyphs costs
// far more than laying kept pixels. The store is bounded; what was least
// recently used goes first. Any thread may use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gui/geometry.h"
#include "platform/gui/least_recently_used.h"
#include "platform/gui/pixel_blend.h"

namespace platform {

// The pixels a text covers: width × height premultiplied words, row after
// row, the first of them at (left, top) from the pixel that holds the
// rectangle's top-left corner.
struct TextPicture {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The pictures kept hold at most this many pixels all together (4 MiB).
inline constexpr std::size_t kMostTextPicturePixels = std::size_t{1} << 20;

// The part of a picture's pixels that is not transparent, whose first
// pixel lies at (offset, offset) from where the picture is laid.
TextPicture InkOf(PixelRows picture, int width, int height, int offset);

// Where a text in a rectangle is laid: the pixel that holds the
// rectangle's top-left corner, and where the corner lies within it (0 to
// below 1 across and down); `seen` false where nothing of it can reach
// clip. None where the rectangle is too large to keep a picture of.
struct TextPlace {
    bool seen = false;
    int originX = 0;
    int originY = 0;
    double x = 0;
    double y = 0;
};
std::optional<TextPlace> PlaceOfText(const CRect& rect, const PixelBox& clip);

// Lays a kept picture over the pixels within clip, the pixel that holds the
// rectangle's top-left corner at (originX, originY).
void LayTextPicture(PixelRows pixels, const PixelBox& clip, const TextPicture& picture, int originX,
                    int originY);

// Pictures by what they depend on (Key, hashed by Hash).
template <typename Key, typename Hash>
class TextPictureStore {
public:
    std::shared_ptr<const TextPicture> find(const Key& key) {
        return pictures.find(key).value_or(nullptr);
    }

    // Pictures of more than a quarter of the bound are not kept.
    void keep(const Key& key, std::shared_ptr<const TextPicture> picture) {
        // Even an empty picture costs its entry.
        std::size_t cost = picture->pixels.size() + 16;
        if (cost <= kMostTextPicturePixels / 4) {
            pictures.keep(key, std::move(picture), cost);
        }
    }

    // The picture kept for key, or the one draw() makes, then kept.
    template <typename Draw>
    std::shared_ptr<const TextPicture> keptOrDrawn(const Key& key, Draw draw) {
        std::shared_ptr<const TextPicture> picture = find(key);
        if (!picture) {
            picture = std::make_shared<const TextPicture>(draw());
            keep(key, picture);
        }
        return picture;
    }

private:
    LeastRecentlyUsed<Key, std::shared_ptr<const TextPicture>, Hash> pictures{
        kMostTextPicturePixels};
};

}  // namespace platform
