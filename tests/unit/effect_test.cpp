#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effect_probe.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<float> Constant(float value, int frames) {
    return std::vector<float>(static_cast<size_t>(frames), value);
}

}  // namespace

TEST(EffectState, OpenZeroesEverythingAndRegistersTheTexts) {
    EffectInstance instance;
    TRunelEffect& effect = instance.effect();
    EXPECT_EQ(effect.VersionStamp, 0);
    EXPECT_EQ(effect.GraphWidth, 0);
    EXPECT_EQ(effect.GlowPhase, 0);
    EXPECT_EQ(instance.left(0), 0);
    EXPECT_EQ(effect.StringAt(10000), "Courier New");
    EXPECT_EQ(effect.StringAt(10001), "v");
    EXPECT_EQ(effect.StringAt(10005), "1990 typical ceiling");
    ASSERT_NE(effect.FindFileName(0), nullptr);
    EXPECT_EQ(*effect.FindFileName(0), "VARNHOLME_LogoTealGlow.PNG");
    EXPECT_EQ(*effect.FindFileName(3), "50x50square_top_ON.png");
}

TEST(EffectState, ResumeStartsTheMeterOver) {
    EffectInstance instance;
    TRunelEffect& effect = instance.effect();
    effect.MemoryAt(0, 199) = 5;
    instance.resume();
    EXPECT_EQ(effect.MemoryAt(0, 199), 0);
    EXPECT_EQ(effect.HistoryIndex, 100);
    EXPECT_EQ(effect.HistorySize, 100);
    EXPECT_EQ(effect.RightHistoryBase, 100);
    EXPECT_EQ(effect.VersionStamp, 20260721);
    EXPECT_EQ(effect.FrameRate, 30);
    EXPECT_EQ(effect.SampleRate.seen, 44100);
}

TEST(EffectState, TheFirstLoadRestartsTheMeterAndLaterLoadsDoNot) {
    EffectInstance instance;
    instance.resume();
    std::vector<float> chunk = {-1000.0f, 1, 2};
    auto load = [&] { instance.dispatch(effSetChunk, 0, 12, chunk.data()); };
    instance.process(Constant(0.5f, 4), Constant(0, 4));
    instance.historyStep();
    ASSERT_EQ(instance.newestLeft(), 0.5);
    load();  // first load: init clears the histories, then the values arrive
    EXPECT_EQ(instance.newestLeft(), 0);
    EXPECT_EQ(instance.effect().SliderAt(2), 2);
    instance.process(Constant(0.25f, 4), Constant(0, 4));
    instance.historyStep();
    load();  // a later load runs no init
    EXPECT_EQ(instance.newestLeft(), 0.25);
}

TEST(Measurement, SilenceAndConstantsAfterAResume) {
    EffectInstance instance;
    instance.resume();
    instance.process(Constant(0, 64), Constant(0, 64));
    instance.historyStep();
    EXPECT_EQ(instance.newestLeft(), 0);
    EXPECT_EQ(instance.newestRight(), 0);

    instance.resume();
    instance.process(Constant(-0.75f, 64), Constant(0, 64));
    instance.historyStep();
    EXPECT_EQ(instance.newestLeft(), 0.75);  // the last sample starts at 0
    instance.process(Constant(-0.75f, 64), Constant(0, 64));
    instance.historyStep();
    EXPECT_EQ(instance.newestLeft(), 0);
    EXPECT_EQ(instance.left(98), 0.75);  // the older point moved one cell on
    for (int k = 0; k < 100; ++k) EXPECT_EQ(instance.right(k), 0) << k;
}

TEST(Measurement, AlternationAndASineAtAQuarterOfTheRate) {
    EffectInstance instance;
    instance.resume();
    std::vector<float> alternating, sine;
    for (int n = 0; n < 400; ++n) {
        alternating.push_back(n % 2 ? -1.0f : 1.0f);
        sine.push_back(static_cast<float>(std::sin(2 * kPi * n / 4 + kPi / 4)));
    }
    instance.process(alternating, sine);
    instance.historyStep();
    EXPECT_EQ(instance.newestLeft(), 2.0);
    EXPECT_NEAR(instance.newestRight(), std::sqrt(2.0), 1e-6);
}

TEST(Measurement, ANaNFrameLeavesThePeakAndTheNextFrameIsMeasuredAgainstZero) {
    EffectInstance instance;
    instance.resume();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    instance.process({0.25f, nan, 0.5f}, {0, 0, 0});
    instance.historyStep();
    EXPECT_EQ(instance.newestLeft(), 0.5);  // |0.5 - 0|, not |0.5 - 0.25|
    instance.process({0.125f, nan}, {0, 0});
    instance.historyStep();
    EXPECT_EQ(instance.newestLeft(), 0.375);
}

TEST(Measurement, FramesWithoutAudioLeaveTheHistoriesAlone) {
    EffectInstance instance;
    instance.resume();
    instance.process(Constant(0.5f, 8), Constant(0.25f, 8));
    instance.historyStep();
    instance.historyStep();
    instance.historyStep();
    EXPECT_EQ(instance.newestLeft(), 0.5);
    EXPECT_EQ(instance.left(98), 0);
    EXPECT_EQ(instance.newestRight(), 0.25);
}

TEST(Measurement, TheFirstFrameAfterALongPauseHoldsTheLargestSlewOfIt) {
    EffectInstance instance;
    instance.resume();
    for (int block = 0; block < 200; ++block) {
        float level = block == 123 ? 0.9f : 0.1f * static_cast<float>(block % 3);
        instance.process(Constant(level, 32), Constant(0, 32));
    }
    instance.historyStep();
    EXPECT_NEAR(instance.newestLeft(), 0.8, 1e-6);  // from 0.9 in block 123 down to 0.1
    EXPECT_EQ(instance.effect().PendingSamples.Pending(), 0);
}

TEST(Measurement, GraphSizeIsSetByTheFirstMeasuredFrame) {
    EffectInstance instance;
    EXPECT_EQ(instance.effect().GraphWidth, 0);
    instance.process({0}, {0});
    EXPECT_EQ(instance.effect().GraphWidth, 400);
    EXPECT_EQ(instance.effect().GraphHeight, 400);
}
