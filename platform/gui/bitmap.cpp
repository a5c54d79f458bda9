#include "platform/gui/bitmap.h"

#include <string>
#include <utility>

#include "platform/gui/image_codec.h"

namespace {

PixelImage FromResource(bool found, const void* data, std::size_t size) {
    PixelImage image;
    if (!found || !platform::DecodeImage(data, size, image)) {
        return PixelImage{};
    }
    return image;
}

PixelImage ResourceById(std::int32_t id) {
    const void* data = nullptr;
    std::size_t size = 0;
    bool found = platform::FindDataResource(id, data, size);
    return FromResource(found, data, size);
}

PixelImage ResourceByName(const char* name) {
    const void* data = nullptr;
    std::size_t size = 0;
    bool found = name && platform::FindDataResource(name, data, size);
    return FromResource(found, data, size);
}

// The colour of a premultiplied pixel, as straight bytes.
CColor StraightColor(std::uint32_t pixel) {
    auto alpha = static_cast<std::uint8_t>(pixel >> 24);
    auto unpremultiply = [alpha](std::uint32_t channel) {
        return static_cast<std::uint8_t>(alpha ? (channel * 255 + alpha / 2) / alpha : 0);
    };
    return CColor{unpremultiply((pixel >> 16) & 0xFF), unpremultiply((pixel >> 8) & 0xFF),
                  unpremultiply(pixel & 0xFF), alpha};
}

}  // namespace

CBitmap::CBitmap(std::int32_t resourceId) : image(ResourceById(resourceId)) {}

CBitmap::CBitmap(const char* resourceName) : image(ResourceByName(resourceName)) {}

CBitmap::CBitmap(PixelImage decoded) : image(std::move(decoded)) {}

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
        CBitmap opaque(image);
        for (std::uint32_t& pixel : opaque.image.pixels) {
            pixel |= 0xFF000000u;
        }
        context->drawBitmap(opaque, rect, offset, alpha);
        return;
    }
    context->drawBitmap(*this, rect, offset, alpha);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset) {
    if (!context || !isLoaded()) {
        return;
    }
    CBitmap keyed(image);
    for (std::uint32_t& pixel : keyed.image.pixels) {
        CColor color = StraightColor(pixel);
        color.alpha = 255;
        CColor key = transparentColor;
        key.alpha = 255;
        if (color == key) {
            pixel = 0;
        }
    }
    context->drawBitmap(keyed, rect, offset, 255);
}
