#include <gtest/gtest.h>

#include <cstring>

#include "recording_runtime.h"

TEST(Sliders, HostValuesAreQuantisedToMultiplesOfTheStep) {
    struct Case {
        double minimum, maximum, step, host, expected;
    } cases[] = {
        {0, 10, 1, 0.25, 3},  // 2.5 rounds up
        {0, 10, 1, 0.24, 2},
        {0.5, 10.5, 1, 0, 1},  // multiples of the step from 0, not from the minimum
        {0, 10, 0.5, 0.33, 3.5},
        {0, 10, 1, 2.0, 20},      // not clamped to the range
        {0, 10, 0, 0.123, 1.23},  // a step of 0 keeps the value unquantised
    };
    for (const Case& c : cases) {
        RecordingRuntime runtime;
        runtime.AddSlider(c.minimum, c.maximum, c.step);
        runtime.SetSliderNormalized(0, c.host);
        EXPECT_DOUBLE_EQ(runtime.SliderAt(1), c.expected) << c.host;
    }
}

TEST(Sliders, OnlyARealChangeRunsTheSliderSection) {
    RecordingRuntime runtime;
    double variable = 0;
    runtime.AddSlider(0, 10, 1).variable = &variable;
    runtime.SetSliderNormalized(0, 0.5);
    EXPECT_EQ(runtime.SliderAt(1), 5);
    EXPECT_EQ(variable, 5);
    EXPECT_EQ(runtime.ran.size(), 1u);

    runtime.SetSliderNormalized(0, 0.5);  // the value already held
    runtime.SliderAt(1) = 5.000005;       // within 0.00001 of the next request
    runtime.SetSliderNormalized(0, 0.5);
    EXPECT_EQ(runtime.ran.size(), 1u);
    EXPECT_DOUBLE_EQ(runtime.GetSliderNormalized(0), 0.5000005);
}

TEST(Sliders, DisplayNamesTruncateAndClampTheIndex) {
    RecordingRuntime runtime;
    runtime.AddSlider(0, 2, 1, {"low", "mid", "high"});
    struct Case {
        double value;
        const char* expected;
    } cases[] = {{0, "low"}, {0.9, "low"}, {1, "mid"}, {2, "high"}, {-5, "low"}, {7, "high"}};
    for (const Case& c : cases) {
        runtime.SliderAt(1) = c.value;
        char text[9] = {};
        runtime.GetSliderDisplay(0, text);
        EXPECT_STREQ(text, c.expected) << c.value;
    }
}

TEST(Sliders, NumericDisplayAndTextsStayWithinTheHostLimit) {
    RecordingRuntime runtime;
    TRunelSlider& slider = runtime.AddSlider(0, 1e12, 1);
    slider.name = "a parameter name";
    slider.label = "dB";
    runtime.SliderAt(1) = 0.126;
    char text[16];
    std::memset(text, 'x', sizeof text);
    runtime.GetSliderDisplay(0, text);
    EXPECT_STREQ(text, "0.13");
    runtime.SliderAt(1) = 123456789.0;
    runtime.GetSliderDisplay(0, text);
    EXPECT_STREQ(text, "12345678");
    runtime.GetSliderName(0, text);
    EXPECT_STREQ(text, "a parame");
    EXPECT_EQ(text[9], 'x');  // nothing beyond the limit and the zero
    runtime.GetSliderLabel(0, text);
    EXPECT_STREQ(text, "dB");
}

TEST(Sliders, IndicesOutsideTheDescriptorsGetTheNeutralAnswer) {
    RecordingRuntime runtime;
    runtime.AddSlider(0, 10, 1);
    for (std::int32_t index : {-1, 1, 1000, INT32_MIN}) {
        char text[9] = "unset";
        EXPECT_EQ(runtime.GetSliderNormalized(index), 0.0);
        runtime.SetSliderNormalized(index, 1.0);
        runtime.GetSliderDisplay(index, text);
        runtime.GetSliderName(index, text);
        runtime.GetSliderLabel(index, text);
        EXPECT_STREQ(text, "unset");
    }
    EXPECT_TRUE(runtime.ran.empty());
}

TEST(Sliders, SliderNumbersWrapAt128) {
    RecordingRuntime runtime;
    runtime.SliderAt(129) = 4;
    EXPECT_EQ(runtime.SliderAt(1), 4);
    EXPECT_EQ(&runtime.SliderAt(-127), &runtime.SliderAt(1));
}
