// PNG files as other programs read them: every pixel back as written, read
// by the system's own decoder (which checks the file's checksums) and by
// stb_image, for opaque pictures and for translucent ones, of noise and of
// runs of one colour.
#include "tools/host/png_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "platform/gui/image_codec.h"

namespace mv::test {
namespace {

enum class Alphas { kOpaque, kLastTranslucent, kNoise };

// Straight RGBA bytes of no pattern, so that each byte's difference to the one
// above takes every value; every alpha 255, or all but the last pixel's, or
// as random as the rest.
std::vector<unsigned char> NoisePicture(int width, int height, Alphas alphas) {
    std::mt19937 random(static_cast<unsigned>(width * 7919 + height));
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        const bool alpha = i % 4 == 3;
        rgba[i] = alpha && alphas != Alphas::kNoise ? 255 : static_cast<unsigned char>(random());
    }
    if (alphas == Alphas::kLastTranslucent) rgba.back() = 254;
    return rgba;
}

// Rows of runs of one colour, 1 to 300 pixels long, every other row the one
// above with a few runs painted over: runs that equal the pixels above and
// runs whose differences to them repeat, of every length around the longest
// copy a PNG's deflate holds. The alphas: all 255, or all but one pixel's
// in the middle, or a random one for each run.
std::vector<unsigned char> RunsPicture(int width, int height, Alphas alphas) {
    std::mt19937 random(static_cast<unsigned>(width * 31 + height));
    std::vector<std::uint32_t> words(static_cast<std::size_t>(width) * height);
    auto paint = [&](std::size_t from, std::size_t end) {
        for (std::size_t x = from; x < end;) {
            const std::size_t length = std::min<std::size_t>(end - x, 1 + random() % 300);
            std::uint32_t color = static_cast<std::uint32_t>(random());
            if (alphas != Alphas::kNoise) color |= 0xFF000000u;
            std::fill_n(words.begin() + static_cast<std::ptrdiff_t>(x), length, color);
            x += length;
        }
    };
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width;
        if (y % 2 == 0 || y == 0) {
            paint(row, row + width);
            continue;
        }
        std::copy_n(words.begin() + static_cast<std::ptrdiff_t>(row - width), width,
                    words.begin() + static_cast<std::ptrdiff_t>(row));
        const std::size_t from = random() % width;
        paint(row + from, row + std::min<std::size_t>(width, from + random() % 400));
    }
    if (alphas == Alphas::kLastTranslucent) words[words.size() / 2] &= 0xFEFFFFFFu;
    std::vector<unsigned char> rgba(words.size() * 4);
    std::memcpy(rgba.data(), words.data(), rgba.size());
    return rgba;
}

std::vector<unsigned char> ReadWithStb(const std::string& path, int width, int height) {
    int readWidth = 0, readHeight = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &readWidth, &readHeight, &channels, 4);
    if (pixels == nullptr || readWidth != width || readHeight != height) {
        stbi_image_free(pixels);
        return {};
    }
    std::vector<unsigned char> rgba(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return rgba;
}

// Premultiplied 0xAARRGGBB words of the system's decoder, which for opaque
// pixels are the straight ones.
std::vector<unsigned char> ReadWithSystem(const std::string& path) {
    PixelImage image;
    if (!platform::DecodeImageFile(path, image)) return {};
    std::vector<unsigned char> rgba;
    for (const std::uint32_t word : image.pixels) {
        for (const int shift : {16, 8, 0, 24}) rgba.push_back(word >> shift & 0xFF);
    }
    return rgba;
}

// Sizes of one pixel, of odd widths, and of rows longer than the longest
// copy.
TEST(PngWriter, EveryPixelReadsBackAsWritten) {
    const std::string path = (std::filesystem::temp_directory_path() / "png_writer.png").string();
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 1}, Size{5, 16}, Size{7, 17}, Size{301, 67}, Size{1200, 40}}) {
        for (const Alphas alphas : {Alphas::kOpaque, Alphas::kLastTranslucent, Alphas::kNoise})
            for (const auto picture : {NoisePicture, RunsPicture}) {
                SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) +
                             " alphas " + std::to_string(static_cast<int>(alphas)) +
                             (picture == NoisePicture ? " noise" : " runs"));
                const std::vector<unsigned char> rgba = picture(size.width, size.height, alphas);
                std::string error;
                ASSERT_TRUE(host::WritePng(path, size.width, size.height, rgba, error)) << error;
                EXPECT_EQ(ReadWithStb(path, size.width, size.height), rgba);
                // Translucent pixels come back premultiplied, rounded as the
                // decoder rounds; stb_image checks no checksum, so the
                // system's decoder still has to read the whole picture.
                if (alphas == Alphas::kOpaque) {
                    EXPECT_EQ(ReadWithSystem(path), rgba);
                } else {
                    EXPECT_EQ(ReadWithSystem(path).size(), rgba.size());
                }
            }
    }
    std::filesystem::remove(path);
}

// Straight RGBA as 0xAARRGGBB words in rows padding words apart, which
// opaque pixels are the same premultiplied or not.
std::vector<std::uint32_t> ArgbWords(const std::vector<unsigned char>& rgba, int width,
                                     int stride) {
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        words.push_back(static_cast<std::uint32_t>(rgba[i + 3]) << 24 | rgba[i] << 16 |
                        rgba[i + 1] << 8 | rgba[i + 2]);
        if (words.size() % stride == static_cast<std::size_t>(width))
            words.resize(words.size() + stride - width, 0x12345678u);
    }
    return words;
}

// Pixels coded where they were drawn make the file that their straight copy
// makes, byte for byte; one that is not opaque makes none.
TEST(PngWriter, CodesOpaqueWordsAsItCodesTheirRgba) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1, 1}, Size{7, 17}, Size{301, 67}, Size{1200, 40}}) {
        for (const Alphas alphas : {Alphas::kOpaque, Alphas::kLastTranslucent})
            for (const auto picture : {NoisePicture, RunsPicture}) {
                SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) +
                             " alphas " + std::to_string(static_cast<int>(alphas)) +
                             (picture == NoisePicture ? " noise" : " runs"));
                const std::vector<unsigned char> rgba = picture(size.width, size.height, alphas);
                const int stride = size.width + 3;
                const std::vector<std::uint32_t> words = ArgbWords(rgba, size.width, stride);
                const std::string png =
                    host::OpaquePngBytes(size.width, size.height, words.data(), stride * 4);
                if (alphas == Alphas::kOpaque) {
                    EXPECT_EQ(png, host::PngBytes(size.width, size.height, rgba));
                } else {
                    EXPECT_TRUE(png.empty());
                }
            }
    }
}

TEST(PngWriter, RefusesPixelsThatAreNotTheSizeGiven) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "png_writer_no.png";
    std::filesystem::remove(path);
    std::string error;
    EXPECT_FALSE(
        host::WritePng(path.string(), 3, 2, std::vector<unsigned char>(3 * 2 * 4 - 1), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(host::WritePng(path.string(), 0, 2, {}, error));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace mv::test
