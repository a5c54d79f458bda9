#include "gfx/image_bridge.h"

#include "platform/gui/bitmap.h"
#include "shell/vest_access.h"

namespace {

CBitmap* BitmapOf(VeSTBitmap* handle) {
    return handle ? handle->bitmap : nullptr;
}

void Release(VeSTBitmap& handle) {
    if (handle.bitmap) {
        handle.bitmap->forget();
        handle.bitmap = nullptr;
    }
}

// Keeps a bitmap with a picture in it; releases one without.
int Keep(VeSTBitmap& handle, CBitmap* bitmap) {
    if (bitmap && !bitmap->isLoaded()) {
        bitmap->forget();
        bitmap = nullptr;
    }
    handle.bitmap = bitmap;
    return bitmap ? 1 : 0;
}

// What a draw needs: a bitmap and a paint in progress.
CDrawContext* DrawTarget(VeSTBitmap* handle, CVeST* effect) {
    return BitmapOf(handle) ? VeSTGetPaintContext(effect) : nullptr;
}

}  // namespace

VeSTBitmap* VeSTBitmapNew() {
    return new VeSTBitmap;
}

int VeSTBitmapFree(VeSTBitmap* handle) {
    if (!handle) {
        return 0;
    }
    Release(*handle);
    delete handle;
    return 1;
}

int VeSTBitmapLoadFile(VeSTBitmap* handle, const char* path) {
    if (!handle) {
        return 0;
    }
    Release(*handle);
    return path ? Keep(*handle, CBitmap::fromFile(path)) : 0;
}

int VeSTBitmapLoadResourceName(VeSTBitmap* handle, const char* name) {
    if (!handle) {
        return 0;
    }
    Release(*handle);
    return name ? Keep(*handle, new CBitmap(name)) : 0;
}

int VeSTBitmapLoadResourceId(VeSTBitmap* handle, std::int32_t number) {
    if (!handle) {
        return 0;
    }
    Release(*handle);
    return Keep(*handle, new CBitmap(number));
}

double VeSTBitmapWidth(VeSTBitmap* handle) {
    CBitmap* bitmap = BitmapOf(handle);
    return bitmap ? bitmap->getWidth() : 0.0;
}

double VeSTBitmapHeight(VeSTBitmap* handle) {
    CBitmap* bitmap = BitmapOf(handle);
    return bitmap ? bitmap->getHeight() : 0.0;
}

int VeSTBitmapGetTransparentColor(VeSTBitmap* handle, std::int32_t* red, std::int32_t* green,
                                  std::int32_t* blue, std::int32_t* alpha) {
    CBitmap* bitmap = BitmapOf(handle);
    if (!bitmap) {
        return 0;
    }
    CColor color = bitmap->getTransparentColor();
    if (red) *red = color.red;
    if (green) *green = color.green;
    if (blue) *blue = color.blue;
    if (alpha) *alpha = color.alpha;
    return 1;
}

int VeSTBitmapSetTransparentColor(VeSTBitmap* handle, int red, int green, int blue, int alpha) {
    CBitmap* bitmap = BitmapOf(handle);
    if (!bitmap) {
        return 0;
    }
    bitmap->setTransparentColor(
        CColor{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
               static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(alpha)});
    return 1;
}

int VeSTBitmapGetNoAlpha(VeSTBitmap* handle) {
    CBitmap* bitmap = BitmapOf(handle);
    return bitmap && bitmap->getNoAlpha() ? 1 : 0;
}

int VeSTBitmapSetNoAlpha(VeSTBitmap* handle, int value) {
    CBitmap* bitmap = BitmapOf(handle);
    if (!bitmap) {
        return 0;
    }
    bitmap->setNoAlpha(value != 0);
    return 1;
}

int VeSTBitmapDraw(VeSTBitmap* handle, CVeST* effect, double left, double top, double right,
                   double bottom, double sourceX, double sourceY) {
    CDrawContext* context = DrawTarget(handle, effect);
    if (!context) {
        return 0;
    }
    handle->bitmap->draw(context, CRect{left, top, right, bottom}, CPoint{sourceX, sourceY});
    return 1;
}

int VeSTBitmapDrawAlphaBlend(VeSTBitmap* handle, CVeST* effect, double left, double top,
                             double right, double bottom, double sourceX, double sourceY,
                             unsigned char alpha) {
    CDrawContext* context = DrawTarget(handle, effect);
    if (!context) {
        return 0;
    }
    handle->bitmap->drawAlphaBlend(context, CRect{left, top, right, bottom},
                                   CPoint{sourceX, sourceY}, alpha);
    return 1;
}

int VeSTBitmapDrawTransparent(VeSTBitmap* handle, CVeST* effect, double left, double top,
                              double right, double bottom, double sourceX, double sourceY) {
    CDrawContext* context = DrawTarget(handle, effect);
    if (!context) {
        return 0;
    }
    handle->bitmap->drawTransparent(context, CRect{left, top, right, bottom},
                                    CPoint{sourceX, sourceY});
    return 1;
}
