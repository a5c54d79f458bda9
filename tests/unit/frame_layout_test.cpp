// One whole frame of the display on the recording context, call by call: the
// position, size, font, text, colour and opacity of every element, in the
// order the layout draws them. Any element moved, recoloured, dropped or
// drawn out of order fails the comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/vest_editor.h"
#include "effect_probe.h"
#include "recording_context.h"

namespace mv::test {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kPoints = 100;

struct Color {
    double red, green, blue, alpha;
};

// A colour component as the drawing runtime hands it to the platform.
int Byte(double component) {
    const double scaled = component * 255 + 0.0001;
    return scaled < 0 ? 0 : scaled > 255 ? 255 : static_cast<int>(scaled);
}

std::string Bytes(Color c) {
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", Byte(c.red), Byte(c.green), Byte(c.blue),
                  Byte(c.alpha));
    return text;
}

// The library's image of that resource number, drawn 1:1 at (0, 0).
std::string Image(int number) {
    char text[128];
    std::snprintf(text, sizeof text, "bitmap image %d 99x99 (0,0)-(99,99) from 0,0 alpha 255",
                  number);
    return text;
}

// Which of the library's images a bitmap holds, by its pixels.
std::string ImageName(const CBitmap& drawn) {
    static const std::vector<PixelImage> resources = [] {
        std::vector<PixelImage> images;
        for (int number = 0; number <= 3; ++number) images.push_back(CBitmap(number).pixels());
        return images;
    }();
    for (size_t number = 0; number < resources.size(); ++number)
        if (resources[number].pixels == drawn.pixels().pixels)
            return "image " + std::to_string(number);
    return "unknown image";
}

std::string Fill(double left, double top, double right, double bottom, Color c) {
    char text[160];
    std::snprintf(text, sizeof text, "rect (%g,%g)-(%g,%g) style 1 fill %s mode 0", left, top,
                  right, bottom, Bytes(c).c_str());
    return text;
}

// A text line from (x, y): 7 pixels a character on the recording context, in
// a box one text line (13 pixels) and 2 high, Courier New at font size 11.
std::string Text(const std::string& line, double x, double y, Color c) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "text '%s' (%g,%g)-(%g,%g) align 0 font Courier New 11 style 0 color %s",
                  line.c_str(), x, y, x + 7.0 * line.size(), y + 15, Bytes(c).c_str());
    return text;
}

std::string Segment(double x1, double y1, double x2, double y2, Color c) {
    char text[160];
    std::snprintf(text, sizeof text, "line (%g,%g)-(%g,%g) %s mode 3", x1, y1, x2, y2,
                  Bytes(c).c_str());
    return text;
}

using History = std::array<double, kPoints>;

// What the display shows of one frame: the graph's size (0 before the first
// sample frame), the sample rate it scales by, both histories (oldest point
// first) and the pulse's opacity.
struct Scene {
    double graph = 400;
    double sampleRate = 44100;
    History left{};
    History right{};
    double glowAlpha = 0.8;
};

// A value as the display stores it: NaN and infinities become 0.
double Stored(double value) {
    return std::isfinite(value) ? value : 0;
}

void AddTrace(std::vector<std::string>& calls, const History& points, const Scene& s, Color c) {
    const double fullScale = Stored(44100 / (2 * s.sampleRate));
    auto y = [&](int k) { return Stored((1 - points[k] / fullScale) * s.graph); };
    for (int k = 0; k + 1 < kPoints; ++k)
        calls.push_back(Segment(Stored(k / 99.0 * s.graph), y(k), Stored((k + 1) / 99.0 * s.graph),
                                y(k + 1), c));
}

// The frame as the layout gives it, back to front.
std::vector<std::string> LaidOut(const Scene& s) {
    const Color label{0, 0.5, 0.95, 0.5};
    const Color legend{1, 1, 0, 0.5};
    const Color ceiling{0.5, 0.5, 0, 0.95};
    const Color frame{1, 0, 0, 1};
    const double g = s.graph;
    std::vector<std::string> calls = {
        Image(0),
        Fill(0, 0, 120, 110, {0, 0, 0, s.glowAlpha}),
        Image(1),
        Image(2),
        Text("v", 15, 85, label),
        Text("20260721", 22, 85, label),
        Text("LEFT channel = White", 10, 370, legend),
        Text("RIGHT channel = Red", 10, 380, legend),
        Text("1970/1980 typical ceiling", 10, 155, legend),
        Text("1990 typical ceiling", 160, 0, legend),
        Segment(100, g - 385, g - 10, g - 385, ceiling),
        Segment(10, g - 230, g - 10, g - 230, ceiling),
    };
    AddTrace(calls, s.left, s, {1, 1, 1, 0.5});
    AddTrace(calls, s.right, s, {1, 0, 0, 0.5});
    for (const std::string& side :
         {Segment(0, 0, g - 1, 0, frame), Segment(g - 1, 0, g - 1, g - 1, frame),
          Segment(g - 1, g - 1, 0, g - 1, frame), Segment(0, g - 1, 0, 0, frame)})
        calls.push_back(side);
    return calls;
}

// The pulse's opacity in frame n (from 1) after an open, and its phase after
// the frame.
struct Pulse {
    double phase = 0;
    double next() {
        const double alpha = 0.3 * std::cos(phase) + 0.5;
        phase += 0.07;
        if (phase >= kTwoPi) phase -= kTwoPi;
        return alpha;
    }
};

class FrameLayout : public ::testing::Test {
protected:
    CVeST* host() { return static_cast<CVeST*>(instance.aeffect->object); }

    // One paint of the editor's view, as the window system asks for it.
    std::vector<std::string> Paint() {
        CVeSTView view(CRect{0, 0, 400, 400}, host());
        RecordingContext context;
        context.nameBitmap = ImageName;
        view.draw(&context);
        return context.calls;
    }

    void Resume(float sampleRate) {
        instance.dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
        instance.resume();
    }

    // Compares call by call, so that a failure names the first call that differs.
    static void ExpectFrame(const std::vector<std::string>& drawn, const Scene& scene) {
        const std::vector<std::string> expected = LaidOut(scene);
        for (size_t i = 0; i < std::min(drawn.size(), expected.size()); ++i)
            ASSERT_EQ(drawn[i], expected[i]) << "call " << i;
        ASSERT_EQ(drawn.size(), expected.size());
    }

    EffectInstance instance;
    Pulse pulse;
};

TEST_F(FrameLayout, BeforeTheFirstSampleFrameTheGraphHasNoSize) {
    Resume(44100);
    Scene scene;
    scene.graph = 0;
    scene.glowAlpha = pulse.next();
    ExpectFrame(Paint(), scene);
}

class FrameAtRate : public FrameLayout, public ::testing::WithParamInterface<float> {};

// The newest points on the two ceilings of the rate (the upper for the left,
// the lower for the right), the older ones at 0 on the bottom edge.
TEST_P(FrameAtRate, PointsScaleByTheRate) {
    const float rate = GetParam();
    Resume(rate);
    const double fullScale = 44100 / (2.0 * rate);
    const float left = static_cast<float>(0.9625 * fullScale);
    const float right = static_cast<float>(0.575 * fullScale);
    // A constant after a resume: one slew of its size on the first frame.
    instance.process(std::vector<float>(64, left), std::vector<float>(64, -right));

    Scene scene;
    scene.sampleRate = rate;
    scene.left[kPoints - 1] = left;
    scene.right[kPoints - 1] = right;
    scene.glowAlpha = pulse.next();
    ExpectFrame(Paint(), scene);

    // A frame with no audio since the last one leaves the histories alone.
    scene.glowAlpha = pulse.next();
    ExpectFrame(Paint(), scene);
}

INSTANTIATE_TEST_SUITE_P(Rates, FrameAtRate, ::testing::Values(44100.0f, 48000.0f, 96000.0f),
                         [](const ::testing::TestParamInfo<float>& param) {
                             return std::to_string(static_cast<int>(param.param)) + "Hz";
                         });

// 91 frames with audio before each: the histories move one point a frame and
// the pulse's phase wraps after the 90th.
TEST_F(FrameLayout, HistoriesMoveAndThePulseWrapsAfterNinetyFrames) {
    Resume(44100);
    Scene scene;
    for (int frame = 1; frame <= 91; ++frame) {
        // Slews of frame / 400 on the left and half that on the right; the
        // first frame of each block is measured against the last of the one before.
        const float value = frame / 400.0f;
        const float previous = (frame - 1) / 400.0f;
        instance.process({value, value}, {value / 2, value / 2});
        std::rotate(scene.left.begin(), scene.left.begin() + 1, scene.left.end());
        std::rotate(scene.right.begin(), scene.right.begin() + 1, scene.right.end());
        scene.left[kPoints - 1] = static_cast<double>(value) - previous;
        scene.right[kPoints - 1] = static_cast<double>(value / 2) - previous / 2;
        scene.glowAlpha = pulse.next();
        ExpectFrame(Paint(), scene);
        if (HasFatalFailure()) return;
        if (frame == 90) {
            EXPECT_NEAR(instance.effect().GlowPhase, 90 * 0.07 - kTwoPi, 1e-9);
        }
    }
}

}  // namespace
}  // namespace mv::test
