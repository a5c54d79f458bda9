// The 128 slider values that the script and the state stream address by number.
#pragma once

#include <memory>

#include "runtime/values.h"
#include "runtime/vst_link.h"

class CRunelSliders : public CRunelVeST {
public:
    static constexpr int kSliderCount = 128;

    CRunelSliders() : sliderValues(new double[kSliderCount]()) {}
    virtual ~CRunelSliders() = default;
    CRunelSliders(const CRunelSliders&) = delete;
    CRunelSliders& operator=(const CRunelSliders&) = delete;

    virtual void DoSlider() {}

    // Slider number ToInt(n), masked to 0..127.
    double& SliderAt(double n) { return SliderValue(ToInt(n)); }

protected:
    double& SliderValue(int valueIndex) { return sliderValues[valueIndex & (kSliderCount - 1)]; }

private:
    std::unique_ptr<double[]> sliderValues;
};
