// A decoded picture: 32-bit pixels with premultiplied alpha, loaded from a
// "DATA" resource of the library (by number or name) or from an image file,
// and drawn through a draw context. Reference-counted. The pixels of a
// resource are decoded once and shared by every bitmap of it in the process
// while any of them lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/draw_context.h"
#include "platform/gui/pixel_blend.h"
#include "platform/gui/pixel_image.h"
#include "platform/gui/reference_counted.h"

class CBitmap : public CBaseObject {
public:
    explicit CBitmap(std::int32_t resourceId);
    explicit CBitmap(const char* resourceName);
    explicit CBitmap(PixelImage image);
    // A bitmap of pixels shared with another whose ink box is known.
    CBitmap(std::shared_ptr<const PixelImage> shared, const platform::PixelBox& ink);

    // A bitmap read from an image file, or null when it cannot be read.
    static CBitmap* fromFile(const std::string& path);

    double getWidth() const { return image->width; }
    double getHeight() const { return image->height; }
    bool isLoaded() const { return image->width > 0 && image->height > 0; }
    const PixelImage& pixels() const { return *image; }
    const std::shared_ptr<const PixelImage>& sharedPixels() const { return image; }
    // The smallest box of the pixels that holds every one that is not
    // transparent: what drawing the bitmap can change.
    const platform::PixelBox& inkBox() const { return ink; }

    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = {});
    void drawAlphaBlend(CDrawContext* context, const CRect& rect, const CPoint& offset,
                        std::uint8_t alpha);
    // Draws with the transparent colour left out.
    void drawTransparent(CDrawContext* context, const CRect& rect, const CPoint& offset = {});

    void setTransparentColor(CColor color) { transparentColor = color; }
    CColor getTransparentColor() const { return transparentColor; }
    void setNoAlpha(bool state) { noAlpha = state; }
    bool getNoAlpha() const { return noAlpha; }

private:
    explicit CBitmap(std::shared_ptr<const PixelImage> shared);

    std::shared_ptr<const PixelImage> image;
    platform::PixelBox ink;
    CColor transparentColor{0, 0, 0, 0};
    bool noAlpha = false;
};
