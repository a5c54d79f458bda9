// The audio routine of the runtime, shared by the runtime's own routines and
// by effects that hand in their sample section to be called directly.
#pragma once

#include <algorithm>
#include <type_traits>

#include "runtime/samples.h"
#include "shell/host_services.h"

namespace audio_routine {

// Every channel buffer the loop will touch is present.
template <typename Sample>
bool HasBuffers(Sample** inputs, Sample** outputs, int channels) {
    if (channels <= 0) {
        return true;
    }
    if (!inputs || !outputs) {
        return false;
    }
    for (int c = 0; c < channels; ++c) {
        if (!inputs[c] || !outputs[c]) {
            return false;
        }
    }
    return true;
}

}  // namespace audio_routine

// The channel count, read from the host-facing effect on the first call of
// each routine and kept.
template <typename Sample>
int CRunelSamples::ChannelCount() {
    std::atomic<int>& cached = std::is_same_v<Sample, float> ? floatChannels : doubleChannels;
    int channels = cached.load(std::memory_order_relaxed);
    if (channels == kUnread) {
        channels = std::min<int>(VeSTGetNumInputs(HostEffect), kMaxChannels);
        cached.store(channels, std::memory_order_relaxed);
    }
    return channels;
}

template <typename Sample, typename SampleSection>
void CRunelSamples::Process(Sample** inputs, Sample** outputs, std::int32_t frames,
                            SampleSection sampleSection) {
    int channels = ChannelCount<Sample>();
    DoBlock();
    if (frames <= 0 || !audio_routine::HasBuffers(inputs, outputs, channels)) {
        return;
    }
    if (channels == 2) {
        ProcessStereo(inputs, outputs, frames, sampleSection);
    } else {
        ProcessChannels(inputs, outputs, frames, channels, sampleSection);
    }
}

template <typename Sample, typename SampleSection>
void CRunelSamples::ProcessStereo(Sample** inputs, Sample** outputs, std::int32_t frames,
                                  SampleSection& sampleSection) {
    const Sample* inLeft = inputs[0];
    const Sample* inRight = inputs[1];
    Sample* outLeft = outputs[0];
    Sample* outRight = outputs[1];
    double& left = sampleVariables[0];
    double& right = sampleVariables[1];
    if constexpr (std::is_invocable_v<SampleSection&, const StereoBlock<Sample>&>) {
        // What the frames leave in the sample variables: the last inputs,
        // read before the outputs, which may share their buffers, are written.
        const Sample lastLeft = inLeft[frames - 1];
        const Sample lastRight = inRight[frames - 1];
        sampleSection(StereoBlock<Sample>{inLeft, inRight, outLeft, outRight, frames});
        left = lastLeft;
        right = lastRight;
    } else {
        for (std::int32_t i = 0; i < frames; ++i) {
            left = inLeft[i];
            right = inRight[i];
            sampleSection();
            outLeft[i] = static_cast<Sample>(left);
            outRight[i] = static_cast<Sample>(right);
        }
    }
}

template <typename Sample, typename SampleSection>
void CRunelSamples::ProcessChannels(Sample** inputs, Sample** outputs, std::int32_t frames,
                                    int channels, SampleSection& sampleSection) {
    for (std::int32_t i = 0; i < frames; ++i) {
        for (int c = channels - 1; c >= 0; --c) {
            sampleVariables[c] = inputs[c][i];
        }
        sampleSection();
        for (int c = channels - 1; c >= 0; --c) {
            outputs[c][i] = static_cast<Sample>(sampleVariables[c]);
        }
    }
}
