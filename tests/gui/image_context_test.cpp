// The off-screen picture handed out as straight RGBA bytes: every pixel as
// the draw context reads it back itself, into rows of any stride, with
// nothing written between them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gui/platform_window.h"

namespace {

constexpr std::uint8_t kUntouched = 0xA5;

CPoint Pixel(int x, int y) {
    return CPoint{static_cast<double>(x), static_cast<double>(y)};
}

// Rows of every kind a copy tells apart: opaque, opaque but for its last
// pixel or its first, every alpha from 0 to 255, and transparent. The width
// is no multiple of a vector's pixels, so each row also ends in a remainder.
void DrawRowsOfEveryKind(CDrawContext& dc, int width) {
    auto colour = [](int x, int alpha) {
        return CColor{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(x * 13 + 50),
                      static_cast<std::uint8_t>(x * 29 + 100), static_cast<std::uint8_t>(alpha)};
    };
    for (int x = 0; x < width; ++x) {
        dc.drawPoint(Pixel(x, 0), colour(x, 255));
        dc.drawPoint(Pixel(x, 1), colour(x, x == width - 1 ? 90 : 255));
        dc.drawPoint(Pixel(x, 2), colour(x, x == 0 ? 170 : 255));
        dc.drawPoint(Pixel(x, 3), colour(x, x % 256));
    }
}

TEST(ImageContext, CopiesEveryPixelStraightIntoRowsOfAnyStride) {
    const int width = 259;
    const int height = 5;
    auto image = platform::CreateImageContext(width, height);
    ASSERT_NE(image, nullptr);
    CDrawContext& dc = image->context();
    DrawRowsOfEveryKind(dc, width);

    for (std::size_t stride : {std::size_t(width) * 4, std::size_t(width) * 4 + 3}) {
        SCOPED_TRACE(stride);
        // One byte in, so that no row starts on a word.
        std::vector<std::uint8_t> buffer(1 + stride * height, kUntouched);
        std::uint8_t* rgba = buffer.data() + 1;
        image->copyRgba(rgba, stride);
        EXPECT_EQ(buffer[0], kUntouched);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = rgba + y * stride;
            for (int x = 0; x < width; ++x) {
                CColor read = dc.getPoint(Pixel(x, y));
                const std::uint8_t* p = row + x * 4;
                ASSERT_EQ((CColor{p[0], p[1], p[2], p[3]}), read) << "pixel " << x << ", " << y;
            }
            for (std::size_t gap = width * 4; gap < stride; ++gap) {
                ASSERT_EQ(row[gap], kUntouched) << "row " << y;
            }
        }
    }
}

}  // namespace
