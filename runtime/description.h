// What identifies the effect to a host: its texts, numbers and the slider
// descriptors that become host parameters, with the host's view of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/samples.h"

struct TRunelSlider {
    std::vector<std::string> valueNames;  // lowest first; empty for a numeric slider
    std::int32_t valueIndex = 0;          // where the value lives among the slider values
    double* variable = nullptr;           // a script variable given every new value too
    double minimum = 0.0;
    double maximum = 1.0;
    double step = 1.0;
    std::string label;
    std::string name;
};

// Copies text into a host buffer of limit characters plus the zero.
void CopyHostText(char* buffer, const std::string& text, std::size_t limit);

class CRunelDescription : public CRunelSamples {
public:
    std::vector<TRunelSlider> Sliders;
    std::string EffectName;
    std::string ProductString;
    std::string VendorString;
    std::string ProgramName;
    std::int32_t VendorVersion = 0;
    std::int32_t UniqueID = 0;
    std::int32_t ChannelCount = 0;

    // Host parameter i, 0-based; an index outside the descriptors gives the
    // neutral answer: 0, no change, no text written.
    double GetSliderNormalized(std::int32_t i);
    void SetSliderNormalized(std::int32_t i, double x);
    void GetSliderDisplay(std::int32_t i, char* text);
    void GetSliderName(std::int32_t i, char* text);
    void GetSliderLabel(std::int32_t i, char* text);

    static constexpr std::size_t kParameterTextLimit = 8;

private:
    TRunelSlider* SliderDescriptor(std::int32_t i);
};
