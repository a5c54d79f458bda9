// PNG decoding by cairo's loader, and the resources embedded in the library.
#include "platform/gui/image_codec.h"

#include <cairo.h>

#include <cstring>

#include "platform/gui/cairo/embedded_resources.h"

namespace platform {

namespace {

struct MemoryReader {
    const unsigned char* data;
    std::size_t size;
    std::size_t position;
};

cairo_status_t ReadMemory(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<MemoryReader*>(closure);
    if (reader->size - reader->position < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(out, reader->data + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

// Copies a decoded surface into image and releases the surface.
bool TakePixels(cairo_surface_t* surface, PixelImage& image) {
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_format_t format = ok ? cairo_image_surface_get_format(surface) : CAIRO_FORMAT_INVALID;
    ok = format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24;
    if (ok) {
        cairo_surface_flush(surface);
        int width = cairo_image_surface_get_width(surface);
        int height = cairo_image_surface_get_height(surface);
        int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        // ARGB32 is already premultiplied; RGB24 leaves its top byte undefined.
        std::uint32_t opaque = format == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0;
        image.width = width;
        image.height = height;
        image.pixels.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = 0; x < width; ++x) {
                image.pixels[static_cast<std::size_t>(y) * width + x] = row[x] | opaque;
            }
        }
    }
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

bool DecodeImage(const void* data, std::size_t size, PixelImage& image) {
    if (!data || size == 0) {
        return false;
    }
    MemoryReader reader{static_cast<const unsigned char*>(data), size, 0};
    return TakePixels(cairo_image_surface_create_from_png_stream(ReadMemory, &reader), image);
}

bool DecodeImageFile(const std::string& path, PixelImage& image) {
    return TakePixels(cairo_image_surface_create_from_png(path.c_str()), image);
}

bool FindDataResource(std::int32_t id, const void*& data, std::size_t& size) {
    return FindEmbeddedResource(id, data, size);
}

bool FindDataResource(const char* name, const void*& data, std::size_t& size) {
    // Only "#<number>" names a resource: the resources have numbers.
    if (!name || name[0] != '#' || name[1] == '\0') {
        return false;
    }
    std::int64_t id = 0;
    for (const char* digit = name + 1; *digit; ++digit) {
        if (*digit < '0' || *digit > '9' || id > 0x7FFFFFFF) {
            return false;
        }
        id = id * 10 + (*digit - '0');
    }
    return id <= 0x7FFFFFFF && FindEmbeddedResource(static_cast<std::int32_t>(id), data, size);
}

}  // namespace platform
