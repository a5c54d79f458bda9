#include "runtime/description.h"

#include <cmath>
#include <cstdio>
#include <cstring>

void CopyHostText(char* buffer, const std::string& text, std::size_t limit) {
    if (!buffer) {
        return;
    }
    std::size_t length = std::min(text.size(), limit);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

namespace {

// The nearest whole multiple of step counted from 0, halfway going up; a step
// of 0 leaves the value as it is rather than dividing by zero.
double Quantize(double value, double step) {
    if (step == 0.0) {
        return value;
    }
    return std::floor((value + 0.5 * step) / step) * step;
}

}  // namespace

TRunelSlider* CRunelDescription::SliderDescriptor(std::int32_t i) {
    if (i < 0 || static_cast<std::size_t>(i) >= Sliders.size()) {
        return nullptr;
    }
    return &Sliders[static_cast<std::size_t>(i)];
}

double CRunelDescription::GetSliderNormalized(std::int32_t i) {
    const TRunelSlider* slider = SliderDescriptor(i);
    if (!slider) {
        return 0.0;
    }
    double value = SliderValue(slider->valueIndex);
    return (value - slider->minimum) / (slider->maximum - slider->minimum);
}

void CRunelDescription::SetSliderNormalized(std::int32_t i, double x) {
    const TRunelSlider* slider = SliderDescriptor(i);
    if (!slider) {
        return;
    }
    double v = Quantize((slider->maximum - slider->minimum) * x + slider->minimum, slider->step);
    double& value = SliderValue(slider->valueIndex);
    double change = v - value;
    if (change > -0.00001 && change < 0.00001) {
        return;
    }
    value = v;
    if (slider->variable) {
        *slider->variable = v;
    }
    DoSlider();
}

void CRunelDescription::GetSliderDisplay(std::int32_t i, char* text) {
    const TRunelSlider* slider = SliderDescriptor(i);
    if (!slider || !text) {
        return;
    }
    double value = SliderValue(slider->valueIndex);
    if (!slider->valueNames.empty()) {
        double last = static_cast<double>(slider->valueNames.size() - 1);
        double k =
            std::trunc(last * (value - slider->minimum) / (slider->maximum - slider->minimum));
        std::size_t name = !(k > 0)   ? 0
                           : k > last ? slider->valueNames.size() - 1
                                      : static_cast<std::size_t>(k);
        CopyHostText(text, slider->valueNames[name], kParameterTextLimit);
        return;
    }
    char formatted[64];
    std::snprintf(formatted, sizeof formatted, "%.2f", value);
    CopyHostText(text, formatted, kParameterTextLimit);
}

void CRunelDescription::GetSliderName(std::int32_t i, char* text) {
    if (const TRunelSlider* slider = SliderDescriptor(i)) {
        CopyHostText(text, slider->name, kParameterTextLimit);
    }
}

void CRunelDescription::GetSliderLabel(std::int32_t i, char* text) {
    if (const TRunelSlider* slider = SliderDescriptor(i)) {
        CopyHostText(text, slider->label, kParameterTextLimit);
    }
}
