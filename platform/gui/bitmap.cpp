#include "platform/gui/bitmap.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/gui/image_codec.h"
#include "platform/gui/rgba_rows.h"
#include "platform/os/mutex.h"

namespace {

platform::PixelBox InkBoxOf(const PixelImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) {
        return platform::PixelBox{};
    }
    platform::PixelBox ink{image.width, image.height, 0, 0};
    for (int y = 0; y < image.height; ++y) {
        const std::uint32_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) {
            if (row[x] != 0) {
                ink = platform::PixelBox{std::min(ink.left, x), std::min(ink.top, y),
                                         std::max(ink.right, x + 1), y + 1};
            }
        }
    }
    return ink.isEmpty() ? platform::PixelBox{} : ink;
}

PixelImage FromResource(bool found, const void* data, std::size_t size) {
    PixelImage image;
    if (!found || !platform::DecodeImage(data, size, image)) {
        return PixelImage{};
    }
    return image;
}

// The decoded pixels of each resource while any bitmap holds them. Key: "#"
// and the number, or the name. Made when the library loads: a function's
// static would take the C++ runtime's guard, whose lock stays behind each
// time the library unloads on Windows.
struct DecodedResources {
    platform::Mutex mutex;
    std::map<std::string, std::weak_ptr<const PixelImage>> images;
};
DecodedResources decodedResources;

// The decoded pixels of a resource, decoded by the first bitmap that asks
// while no other holds them.
template <typename Decode>
std::shared_ptr<const PixelImage> SharedResource(const std::string& key, Decode decode) {
    std::lock_guard<std::mutex> lock(decodedResources.mutex);
    std::weak_ptr<const PixelImage>& entry = decodedResources.images[key];
    std::shared_ptr<const PixelImage> image = entry.lock();
    if (!image) {
        image = std::make_shared<const PixelImage>(decode());
        entry = image;
    }
    return image;
}

std::shared_ptr<const PixelImage> ResourceById(std::int32_t id) {
    return SharedResource("#" + std::to_string(id), [id] {
        const void* data = nullptr;
        std::size_t size = 0;
        bool found = platform::FindDataResource(id, data, size);
        return FromResource(found, data, size);
    });
}

std::shared_ptr<const PixelImage> ResourceByName(const char* name) {
    if (!name) {
        return std::make_shared<const PixelImage>();
    }
    return SharedResource(name, [name] {
        const void* data = nullptr;
        std::size_t size = 0;
        bool found = platform::FindDataResource(name, data, size);
        return FromResource(found, data, size);
    });
}

}  // namespace

CBitmap::CBitmap(std::int32_t resourceId) : CBitmap(ResourceById(resourceId)) {}

CBitmap::CBitmap(const char* resourceName) : CBitmap(ResourceByName(resourceName)) {}

CBitmap::CBitmap(PixelImage decoded)
    : CBitmap(std::make_shared<const PixelImage>(std::move(decoded))) {}

CBitmap::CBitmap(std::shared_ptr<const PixelImage> shared)
    : image(std::move(shared)), ink(InkBoxOf(*image)) {}

CBitmap::CBitmap(std::shared_ptr<const PixelImage> shared, const platform::PixelBox& ink)
    : image(std::move(shared)), ink(ink) {}

CBitmap* CBitmap::fromFile(const std::string& path) {
    PixelImage decoded;
    if (!platform::DecodeImageFile(path, decoded) || decoded.width <= 0 || decoded.height <= 0) {
        return nullptr;
    }
    return new CBitmap(std::move(decoded));
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    drawAlphaBlend(context, rect, offset, 255);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset,
                             std::uint8_t alpha) {
    if (!context || !isLoaded()) {
        return;
    }
    if (noAlpha) {
        PixelImage opaque = *image;
        for (std::uint32_t& pixel : opaque.pixels) {
            pixel |= 0xFF000000u;
        }
        context->drawBitmap(CBitmap(std::move(opaque)), rect, offset, alpha);
        return;
    }
    context->drawBitmap(*this, rect, offset, alpha);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    if (!context || !isLoaded()) {
        return;
    }
    PixelImage keyed = *image;
    for (std::uint32_t& pixel : keyed.pixels) {
        CColor color = platform::StraightColor(pixel);
        color.alpha = 255;
        CColor key = transparentColor;
        key.alpha = 255;
        if (color == key) {
            pixel = 0;
        }
    }
    context->drawBitmap(CBitmap(std::move(keyed)), rect, offset, 255);
}
