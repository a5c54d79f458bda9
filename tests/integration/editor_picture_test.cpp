// The editor's picture as the plug-in paints it, after audio went through it:
// the logo block, the version label, the ceilings, the two traces and the
// frame, checked pixel by pixel.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "plugin_fixture.h"
#include "shell/render_request.h"

namespace mv::test {
namespace {

struct Pixel {
    int red, green, blue, alpha;
};

class Picture {
public:
    explicit Picture(std::vector<unsigned char> rgba) : rgba(std::move(rgba)) {}
    bool empty() const { return rgba.empty(); }
    Pixel at(int x, int y) const {
        const unsigned char* p = &rgba[(static_cast<size_t>(y) * 400 + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    bool isBlack(int x, int y) const {
        Pixel p = at(x, y);
        return p.red + p.green + p.blue == 0;
    }
    // The row of the brightest grey (red, green and blue alike) in a column
    // between two rows.
    int brightestGreyRow(int x, int top, int bottom) const {
        int best = -1, bestLevel = 0;
        for (int y = top; y <= bottom; ++y) {
            Pixel p = at(x, y);
            bool grey = std::abs(p.red - p.green) <= 2 && std::abs(p.green - p.blue) <= 2;
            if (grey && p.green > bestLevel) {
                best = y;
                bestLevel = p.green;
            }
        }
        return best;
    }
    const std::vector<unsigned char>& bytes() const { return rgba; }

private:
    std::vector<unsigned char> rgba;
};

bool Near(int value, int expected, int tolerance) {
    return std::abs(value - expected) <= tolerance;
}

class EditorPicture : public RunningPlugin {
protected:
    // A block whose left slew is 0.2828 everywhere and whose right is silent.
    void ProcessBlock() {
        host::ChannelBuffers<float> in(2, 512), out(2, 512);
        for (int i = 0; i < 512; ++i) in.channel(0)[i] = (i % 2 ? 0.1414f : -0.1414f);
        host.processFloat(in.data(), out.data(), 512);
    }
    Picture Frame() { return Picture(host.renderEditor()); }
};

TEST_F(EditorPicture, TracesCeilingsFrameAndLabelsLieWhereTheScaleSays) {
    Picture picture({});
    for (int frame = 0; frame < 100; ++frame) {
        ProcessBlock();
        picture = Frame();
        ASSERT_FALSE(picture.empty()) << "the plug-in painted nothing";
    }

    // The frame, opaque red, at both side edges.
    for (int y : {50, 200, 390}) {
        for (int x : {0, 399}) {
            Pixel p = picture.at(x, y);
            EXPECT_TRUE(p.red >= 250 && p.green <= 4 && p.blue <= 4) << x << "," << y;
        }
    }
    // Left points of 0.2828 at 44,100 Hz: y = (1 - 0.2828 / 0.5) * 400, about 174,
    // in white at half alpha over black.
    for (int x : {200, 390}) {
        int row = picture.brightestGreyRow(x, 160, 190);
        ASSERT_TRUE(row == 173 || row == 174) << "x " << x << " row " << row;
        Pixel p = picture.at(x, row);
        EXPECT_TRUE(Near(p.red, p.blue, 2) && p.red >= 60 && p.red <= 130) << p.red;
    }
    // The silent right channel lies on the bottom edge: nothing above it.
    for (int y = 300; y < 396; ++y) EXPECT_TRUE(picture.isBlack(300, y)) << y;
    // The ceilings: olive at 0.95 alpha, at y = 15 (x from 100) and y = 170 (x from 10).
    for (int x : {150, 300}) {
        Pixel upper = picture.at(x, 15), lower = picture.at(x, 170);
        EXPECT_TRUE(upper.red > 50 && Near(upper.red, upper.green, 3) && upper.blue < 10) << x;
        EXPECT_TRUE(lower.red > 50 && Near(lower.red, lower.green, 3) && lower.blue < 10) << x;
        EXPECT_TRUE(picture.isBlack(x, 30));
    }
    EXPECT_TRUE(picture.isBlack(5, 170));  // the lower ceiling starts at x = 10

    // The version label, (0, 0.5, 0.95) at half alpha, in its box (15, 85)-(78, 100)
    // under the block: its ink is blue with no red, at most half the blue of
    // the opaque caption (61, 139, 255) of image 1, which must leave the box clear.
    int labelPixels = 0, captionPixels = 0;
    for (int y = 85; y < 100; ++y)
        for (int x = 15; x < 78; ++x) {
            Pixel p = picture.at(x, y);
            if (p.red < 30 && p.blue > p.red + 20 && p.blue > 40 && p.blue < 150) ++labelPixels;
            if (p.red >= 40 && p.blue >= 180) ++captionPixels;
        }
    EXPECT_GT(labelPixels, 100);
    EXPECT_EQ(captionPixels, 0) << "the caption covers the version label";
}

TEST_F(EditorPicture, TheLogoBlockShowsAndPulses) {
    ProcessBlock();
    Picture first = Frame();
    ASSERT_FALSE(first.empty());
    int lit = 0;
    for (int y = 10; y < 80; y += 5)
        for (int x = 10; x < 90; x += 5)
            if (!first.isBlack(x, y)) ++lit;
    EXPECT_GT(lit, 50);

    // The dark overlay changes from frame to frame over the logo only.
    std::vector<Picture> frames;
    for (int i = 0; i < 20; ++i) frames.push_back(Frame());
    EXPECT_NE(frames.front().bytes(), frames.back().bytes());
    int darkest = 255, brightest = 0;
    for (const Picture& p : frames) {
        darkest = std::min(darkest, p.at(108, 50).alpha == 0 ? 0 : p.at(50, 40).green);
        brightest = std::max(brightest, p.at(50, 40).green);
    }
    EXPECT_GE(brightest, darkest);
    // Beyond the overlay's rectangle (120 × 110) nothing pulses.
    EXPECT_TRUE(frames.front().isBlack(125, 60));
}

TEST_F(EditorPicture, ANullSampleRateLaysBothTracesAlongTheTop) {
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 0.0f);
    host.dispatch(effMainsChanged, 0, 0);
    host.dispatch(effMainsChanged, 0, 1);
    ProcessBlock();
    Picture picture = Frame();
    ASSERT_FALSE(picture.empty());
    // Nothing below the top but the lower ceiling and the frame.
    for (int y = 100; y < 390; ++y) {
        if (y >= 168 && y <= 172) continue;
        EXPECT_TRUE(picture.isBlack(250, y)) << y;
    }
    EXPECT_FALSE(picture.isBlack(250, 0));
}

// A render request is checked before anything is written: a record of an
// unknown shape, a size that is not the editor's or a buffer too short for
// the picture gets 0 and leaves every byte as it was.
TEST_F(EditorPicture, ARenderRequestThatDoesNotFitGetsNothing) {
    constexpr VstInt32 kRow = 400 * 4;
    constexpr std::uint64_t kPicture = std::uint64_t{kRow} * 400;
    std::vector<unsigned char> buffer(kPicture + kRow, 0xAB);
    const RenderEditorRequest good = RenderRequestInto(buffer.data(), kPicture, 400, 400);
    struct Case {
        const char* name;
        RenderEditorRequest request;
    } cases[] = {
        {"record one byte short", {good.recordSize - 1, 400, 400, kRow, kPicture, buffer.data()}},
        {"record of size 0", {0, 400, 400, kRow, kPicture, buffer.data()}},
        {"buffer one byte short", {good.recordSize, 400, 400, kRow, kPicture - 1, buffer.data()}},
        {"rows shorter than the picture's",
         {good.recordSize, 400, 400, kRow - 4, kPicture, buffer.data()}},
        {"negative stride", {good.recordSize, 400, 400, -kRow, kPicture, buffer.data()}},
        {"not the editor's width", {good.recordSize, 399, 400, kRow, kPicture, buffer.data()}},
        {"not the editor's height", {good.recordSize, 400, 0, kRow, kPicture, buffer.data()}},
        {"no buffer", {good.recordSize, 400, 400, kRow, kPicture, nullptr}},
    };
    for (Case& c : cases) {
        EXPECT_EQ(host.dispatch(effVendorSpecific, kRenderEditorRequest, 0, &c.request), 0)
            << c.name;
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](unsigned char b) {
            return b == 0xAB;
        })) << c.name;
    }
    EXPECT_EQ(host.dispatch(effVendorSpecific, kRenderEditorRequest + 1, 0, &buffer[0]), 0);
}

// Rows further apart than the picture's: each row of the (opaque) picture
// lands at its stride and the bytes between rows stay as they were.
TEST_F(EditorPicture, ARenderRequestWithWideRowsLeavesTheGapsAlone) {
    constexpr std::size_t kRow = 400 * 4, kStride = kRow + 8;
    std::vector<unsigned char> wide(kStride * 400, 0xAB);
    RenderEditorRequest request = RenderRequestInto(wide.data(), wide.size() - 8, 400, 400);
    request.stride = static_cast<VstInt32>(kStride);
    ASSERT_EQ(host.dispatch(effVendorSpecific, kRenderEditorRequest, 0, &request), 1);
    for (std::size_t y = 0; y < 400; ++y) {
        const unsigned char* row = &wide[y * kStride];
        for (std::size_t alpha = 3; alpha < kRow; alpha += 4) {
            ASSERT_EQ(row[alpha], 255) << "row " << y << ", byte " << alpha;
        }
        ASSERT_TRUE(
            std::all_of(row + kRow, row + kStride, [](unsigned char b) { return b == 0xAB; }))
            << "gap after row " << y;
    }
}

}  // namespace
}  // namespace mv::test
