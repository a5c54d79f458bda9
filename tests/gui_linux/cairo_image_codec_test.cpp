// PNG decoding by the Linux back end, and the images embedded in the library.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/image_codec.h"

namespace {

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::vector<unsigned char>*>(closure)->insert(
        static_cast<std::vector<unsigned char>*>(closure)->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A PNG of a small image with known pixels, encoded by cairo.
std::vector<unsigned char> EncodePng(cairo_format_t format,
                                     const std::vector<std::uint32_t>& pixels, int width,
                                     int height) {
    cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = pixels[y * width + x];
        }
    }
    cairo_surface_mark_dirty(surface);
    std::vector<unsigned char> png;
    cairo_surface_write_to_png_stream(surface, Append, &png);
    cairo_surface_destroy(surface);
    return png;
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CairoImageCodec, DecodesPngWithPremultipliedAlpha) {
    // Opaque red, green at alpha 0x80 (premultiplied), transparent, opaque white.
    const std::vector<std::uint32_t> argb = {0xFFFF0000u, 0x80008000u, 0x00000000u,
                                             0xFFFFFFFFu, 0xFF0000FFu, 0x40404040u};
    std::vector<unsigned char> png = EncodePng(CAIRO_FORMAT_ARGB32, argb, 3, 2);
    PixelImage image;
    ASSERT_TRUE(platform::DecodeImage(png.data(), png.size(), image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels, argb);

    // A file gives the same; RGB without alpha comes out opaque.
    std::vector<unsigned char> rgb =
        EncodePng(CAIRO_FORMAT_RGB24, {0x00123456u, 0x00FFFFFFu}, 2, 1);
    std::string path = ::testing::TempDir() + "cairo_rgb.png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    PixelImage fromFile;
    ASSERT_TRUE(platform::DecodeImageFile(path, fromFile));
    EXPECT_EQ(fromFile.pixels, (std::vector<std::uint32_t>{0xFF123456u, 0xFFFFFFFFu}));
    CBitmap* bitmap = CBitmap::fromFile(path);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->getWidth(), 2);
    bitmap->forget();
    std::remove(path.c_str());
}

TEST(CairoImageCodec, RefusesWhatIsNotAWholePng) {
    std::vector<unsigned char> png =
        EncodePng(CAIRO_FORMAT_ARGB32, std::vector<std::uint32_t>(64, 0xFF000000u), 8, 8);
    const std::string text = "not a picture at all";
    struct Case {
        const char* name;
        const void* data;
        std::size_t size;
    } cases[] = {
        {"no data", nullptr, 0},
        {"empty", png.data(), 0},
        {"text", text.data(), text.size()},
        {"header only", png.data(), 8},
        {"cut short", png.data(), png.size() / 2},
    };
    for (const Case& c : cases) {
        PixelImage image;
        EXPECT_FALSE(platform::DecodeImage(c.data, c.size, image)) << c.name;
        EXPECT_TRUE(image.pixels.empty()) << c.name;
    }
    PixelImage image;
    EXPECT_FALSE(platform::DecodeImageFile("/nonexistent/picture.png", image));
    EXPECT_EQ(CBitmap::fromFile("/nonexistent/picture.png"), nullptr);
}

// Resources 0 to 3 are resources/<n>.png, by number and by "#<n>".
TEST(CairoResources, EmbedsTheResourceImagesUnderTheirNumbers) {
    const int sizes[] = {99, 99, 99, 50};
    for (int id = 0; id < 4; ++id) {
        SCOPED_TRACE(id);
        std::string name = "#" + std::to_string(id);
        std::vector<unsigned char> file =
            ReadFile(MV_RESOURCE_DIR "/" + std::to_string(id) + ".png");
        ASSERT_FALSE(file.empty());
        const void* data = nullptr;
        std::size_t size = 0;
        ASSERT_TRUE(platform::FindDataResource(id, data, size));
        EXPECT_EQ(std::vector<unsigned char>(static_cast<const unsigned char*>(data),
                                             static_cast<const unsigned char*>(data) + size),
                  file);
        const void* byName = nullptr;
        std::size_t nameSize = 0;
        ASSERT_TRUE(platform::FindDataResource(name.c_str(), byName, nameSize));
        EXPECT_EQ(byName, data);
        EXPECT_EQ(nameSize, size);

        CBitmap bitmap(id);
        ASSERT_TRUE(bitmap.isLoaded());
        EXPECT_EQ(bitmap.getWidth(), sizes[id]);
        EXPECT_EQ(bitmap.getHeight(), sizes[id]);
        CBitmap named(name.c_str());
        EXPECT_EQ(named.pixels().pixels, bitmap.pixels().pixels);
        // Decoded once for the process, while any bitmap of it lives.
        CBitmap again(id);
        EXPECT_EQ(again.pixels().pixels.data(), bitmap.pixels().pixels.data());
    }
    const void* data = nullptr;
    std::size_t size = 0;
    EXPECT_FALSE(platform::FindDataResource(4, data, size));
    EXPECT_FALSE(platform::FindDataResource(-1, data, size));
    for (const char* name : {"#4", "3", "#", "#3x", "# 3", "#-1", "#99999999999", "DATA"}) {
        EXPECT_FALSE(platform::FindDataResource(name, data, size)) << name;
    }
    EXPECT_FALSE(platform::FindDataResource(static_cast<const char*>(nullptr), data, size));
    EXPECT_FALSE(CBitmap(7).isLoaded());
}

}  // namespace
