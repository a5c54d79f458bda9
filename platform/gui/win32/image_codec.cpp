// PNG (and any other format GDI+ reads) from memory and from files, and the
// library's own "DATA" resources.
#include "platform/gui/image_codec.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/gui/win32/gdiplus_session.h"

namespace platform {

namespace {

using win32::gdip::GdipDisposeImage;

// The decoded pixels of a GDI+ bitmap, premultiplied.
bool ReadPixels(Gdiplus::GpBitmap* bitmap, PixelImage& image) {
    UINT width = 0;
    UINT height = 0;
    if (win32::gdip::GdipGetImageWidth(bitmap, &width) != Gdiplus::Ok ||
        win32::gdip::GdipGetImageHeight(bitmap, &height) != Gdiplus::Ok || width == 0 ||
        height == 0 || width > 16384 || height > 16384) {
        return false;
    }
    Gdiplus::GpRect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    Gdiplus::BitmapData locked{};
    if (win32::gdip::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead,
                                        PixelFormat32bppPARGB, &locked) != Gdiplus::Ok) {
        return false;
    }
    PixelImage decoded;
    decoded.width = static_cast<int>(width);
    decoded.height = static_cast<int>(height);
    decoded.pixels.resize(static_cast<std::size_t>(width) * height);
    const auto* row = static_cast<const std::uint8_t*>(locked.Scan0);
    for (UINT y = 0; y < height; ++y, row += locked.Stride) {
        std::memcpy(&decoded.pixels[static_cast<std::size_t>(y) * width], row, width * 4);
    }
    win32::gdip::GdipBitmapUnlockBits(bitmap, &locked);
    image = std::move(decoded);
    return true;
}

std::wstring WideFromCodePage(const std::string& text) {
    int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 1) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length - 1));
    return wide;
}

bool ResourceBytes(HRSRC resource, const void*& data, std::size_t& size) {
    HMODULE module = win32::OwnModule();
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    DWORD length = resource ? SizeofResource(module, resource) : 0;
    if (!bytes || length == 0) {
        return false;
    }
    data = bytes;
    size = length;
    return true;
}

}  // namespace

bool DecodeImage(const void* data, std::size_t size, PixelImage& image) {
    if (!data || size == 0 || size > 0x7FFFFFFF) {
        return false;
    }
    win32::GdiplusSession session;
    if (!session.started()) {
        return false;
    }
    // GDI+ reads from a stream; the stream owns (and frees) the copy.
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!copy) {
        return false;
    }
    void* target = GlobalLock(copy);
    if (!target) {
        GlobalFree(copy);
        return false;
    }
    std::memcpy(target, data, size);
    GlobalUnlock(copy);
    IStream* stream = nullptr;
    if (CreateStreamOnHGlobal(copy, TRUE, &stream) != S_OK) {
        GlobalFree(copy);
        return false;
    }
    Gdiplus::GpBitmap* bitmap = nullptr;
    bool decoded = win32::gdip::GdipCreateBitmapFromStream(stream, &bitmap) == Gdiplus::Ok &&
                   ReadPixels(bitmap, image);
    if (bitmap) {
        GdipDisposeImage(bitmap);  // before the stream it reads from
    }
    stream->Release();
    return decoded;
}

bool DecodeImageFile(const std::string& path, PixelImage& image) {
    // The path is in the system code page, as the runtime's file names are.
    std::wstring wide = WideFromCodePage(path);
    if (wide.empty()) {
        return false;
    }
    win32::GdiplusSession session;
    if (!session.started()) {
        return false;
    }
    Gdiplus::GpBitmap* bitmap = nullptr;
    bool decoded = win32::gdip::GdipCreateBitmapFromFile(wide.c_str(), &bitmap) == Gdiplus::Ok &&
                   ReadPixels(bitmap, image);
    if (bitmap) {
        GdipDisposeImage(bitmap);
    }
    return decoded;
}

bool FindDataResource(std::int32_t id, const void*& data, std::size_t& size) {
    if (id < 0 || id > 0xFFFF) {
        return false;
    }
    HMODULE module = win32::OwnModule();
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), "DATA");
    if (!resource) {
        // Number 0 is a null name pointer; the "#0" form names it too.
        std::string name = "#" + std::to_string(id);
        resource = FindResourceA(module, name.c_str(), "DATA");
    }
    return ResourceBytes(resource, data, size);
}

bool FindDataResource(const char* name, const void*& data, std::size_t& size) {
    if (!name || !*name) {
        return false;
    }
    HRSRC resource = FindResourceA(win32::OwnModule(), name, "DATA");
    if (!resource && name[0] == '#' && name[1] != '\0') {
        // "#3" is number 3, should the system not read it so.
        char* end = nullptr;
        long number = std::strtol(name + 1, &end, 10);
        if (*end == '\0' && number >= 0 && number <= 0xFFFF) {
            return FindDataResource(static_cast<std::int32_t>(number), data, size);
        }
    }
    return ResourceBytes(resource, data, size);
}

}  // namespace platform
