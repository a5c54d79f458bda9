// A runtime whose sections record that they ran, and whose serialize section
// streams a chosen number of slider values.
#pragma once

#include <string>
#include <vector>

#include "runtime/runel.h"

class RecordingRuntime : public TRunel {
public:
    void DoInit() override { ran.push_back("init"); }
    void DoSlider() override { ran.push_back("slider"); }
    void DoSerialize() override {
        ran.push_back("serialize");
        for (int n = 1; n <= streamedSliders; ++n) {
            StreamValue(0, SliderAt(n));
        }
    }

    TRunelSlider& AddSlider(double minimum, double maximum, double step,
                            std::vector<std::string> names = {}) {
        TRunelSlider slider;
        slider.valueIndex = static_cast<std::int32_t>(Sliders.size()) + 1;
        slider.minimum = minimum;
        slider.maximum = maximum;
        slider.step = step;
        slider.valueNames = std::move(names);
        Sliders.push_back(slider);
        return Sliders.back();
    }

    using TRunel::StateStream;

    std::vector<std::string> ran;
    int streamedSliders = 64;
};
