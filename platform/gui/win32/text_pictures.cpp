#include "platform/gui/win32/text_pictures.h"

#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/os/mutex.h"

namespace platform::win32 {

namespace {

// Widths are a few dozen bytes each; pictures are bounded by their pixels,
// room for some hundred texts of an editor's size.
constexpr std::size_t kMostWidths = 4096;

std::size_t Combined(std::size_t seed, std::size_t hash) {
    return seed ^ (hash + 0x9E3779B97F4A7C15u + (seed << 6) + (seed >> 2));
}

struct TextFontHash {
    std::size_t operator()(const TextFont& key) const {
        std::size_t hash = std::hash<std::wstring>()(key.text);
        hash = Combined(hash, std::hash<std::string>()(key.face));
        hash = Combined(hash, std::hash<double>()(key.size));
        return Combined(hash, std::hash<std::int32_t>()(key.style));
    }
};

struct TextInRectHash {
    std::size_t operator()(const TextInRect& key) const {
        std::size_t hash = TextFontHash()(key.font);
        hash = Combined(hash, std::hash<std::uint32_t>()(key.argb));
        hash = Combined(hash, std::hash<std::int32_t>()(key.align * 2 + key.antialias));
        for (double value : {key.width, key.height, key.x, key.y}) {
            hash = Combined(hash, std::hash<double>()(value));
        }
        return hash;
    }
};

// Values by key, at most `bound` in cost all together; the least recently
// found or kept goes first to make room.
template <typename Key, typename Value, typename Hash>
class LeastRecentlyUsed {
public:
    explicit LeastRecentlyUsed(std::size_t bound) : bound(bound) {}

    std::optional<Value> find(const Key& key) {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = index.find(key);
        if (found == index.end()) {
            return std::nullopt;
        }
        order.splice(order.begin(), order, found->second);
        return found->second->value;
    }

    void keep(const Key& key, Value value, std::size_t cost) {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = index.find(key);
        if (found != index.end()) {
            forget(found->second);
        }
        order.push_front(Entry{key, std::move(value), cost});
        index.emplace(key, order.begin());
        used += cost;
        while (used > bound) {
            forget(std::prev(order.end()));
        }
    }

private:
    struct Entry {
        Key key;
        Value value;
        std::size_t cost;
    };
    using Position = typename std::list<Entry>::iterator;

    void forget(Position entry) {
        used -= entry->cost;
        index.erase(entry->key);
        order.erase(entry);
    }

    platform::Mutex mutex;
    const std::size_t bound;
    std::size_t used = 0;
    std::list<Entry> order;  // most recently used first
    std::unordered_map<Key, Position, Hash> index;
};

// At namespace scope: a function's static would be made under a guard
// whose system objects outlive the library.
LeastRecentlyUsed<TextFont, double, TextFontHash> widths(kMostWidths);

using PicturePointer = std::shared_ptr<const TextPicture>;
LeastRecentlyUsed<TextInRect, PicturePointer, TextInRectHash> pictures(kMostTextPicturePixels);

}  // namespace

std::optional<double> FindTextWidth(const TextFont& text) {
    return widths.find(text);
}

void KeepTextWidth(const TextFont& text, double width) {
    widths.keep(text, width, 1);
}

PicturePointer FindTextPicture(const TextInRect& text) {
    return pictures.find(text).value_or(nullptr);
}

void KeepTextPicture(const TextInRect& text, PicturePointer picture) {
    // Even an empty picture costs its entry.
    std::size_t cost = picture->pixels.size() + 16;
    if (cost <= kMostTextPicturePixels / 4) {
        pictures.keep(text, std::move(picture), cost);
    }
}

}  // namespace platform::win32
