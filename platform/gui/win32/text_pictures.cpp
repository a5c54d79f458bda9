#include "platform/gui/win32/text_pictures.h"

#include <cstddef>
#include <functional>
#include <utility>

#include "platform/gui/least_recently_used.h"

namespace platform::win32 {

namespace {

// Widths are a few dozen bytes each; pictures are bounded by their pixels,
// room for some hundred texts of an editor's size.
constexpr std::size_t kMostWidths = 4096;

struct TextFontHash {
    std::size_t operator()(const TextFont& key) const {
        std::size_t hash = std::hash<std::wstring>()(key.text);
        hash = CombinedHash(hash, std::hash<std::string>()(key.face));
        hash = CombinedHash(hash, std::hash<double>()(key.size));
        return CombinedHash(hash, std::hash<std::int32_t>()(key.style));
    }
};

struct TextInRectHash {
    std::size_t operator()(const TextInRect& key) const {
        std::size_t hash = TextFontHash()(key.font);
        hash = CombinedHash(hash, std::hash<std::uint32_t>()(key.argb));
        hash = CombinedHash(hash, std::hash<std::int32_t>()(key.align * 2 + key.antialias));
        for (double value : {key.width, key.height, key.x, key.y}) {
            hash = CombinedHash(hash, std::hash<double>()(value));
        }
        return hash;
    }
};

// At namespace scope: a function's static would be made under a guard
// whose system objects outlive the library.
LeastRecentlyUsed<TextFont, double, TextFontHash> widths(kMostWidths);

TextPictureStore<TextInRect, TextInRectHash> pictures;

}  // namespace

std::optional<double> FindTextWidth(const TextFont& text) {
    return widths.find(text);
}

void KeepTextWidth(const TextFont& text, double width) {
    widths.keep(text, width, 1);
}

std::shared_ptr<const TextPicture> FindTextPicture(const TextInRect& text) {
    return pictures.find(text);
}

void KeepTextPicture(const TextInRect& text, std::shared_ptr<const TextPicture> picture) {
    pictures.keep(text, std::move(picture));
}

std::shared_ptr<const TextPicture> KeptTextPicture(const TextInRect& text,
                                                   const std::function<TextPicture()>& draw) {
    return pictures.keptOrDrawn(text, draw);
}

}  // namespace platform::win32
