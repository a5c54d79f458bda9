#include "runtime/samples.h"

#include <algorithm>

#include "shell/host_services.h"

void CRunelSamples::ProcessFloat(float** inputs, float** outputs, std::int32_t frames) {
    Process(inputs, outputs, frames, floatChannels);
}

void CRunelSamples::ProcessDouble(double** inputs, double** outputs, std::int32_t frames) {
    Process(inputs, outputs, frames, doubleChannels);
}

int CRunelSamples::ChannelCount(std::atomic<int>& cached) {
    int channels = cached.load(std::memory_order_relaxed);
    if (channels == kUnread) {
        channels = std::min<int>(VeSTGetNumInputs(HostEffect), kMaxChannels);
        cached.store(channels, std::memory_order_relaxed);
    }
    return channels;
}

namespace {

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

}  // namespace

template <typename Sample>
void CRunelSamples::Process(Sample** inputs, Sample** outputs, std::int32_t frames,
                            std::atomic<int>& channelCount) {
    int channels = ChannelCount(channelCount);
    DoBlock();
    if (frames <= 0 || !HasBuffers(inputs, outputs, channels)) {
        return;
    }
    if (channels == 2) {
        ProcessStereo(inputs, outputs, frames);
    } else {
        ProcessChannels(inputs, outputs, frames, channels);
    }
}

template <typename Sample>
void CRunelSamples::ProcessStereo(Sample** inputs, Sample** outputs, std::int32_t frames) {
    const Sample* inLeft = inputs[0];
    const Sample* inRight = inputs[1];
    Sample* outLeft = outputs[0];
    Sample* outRight = outputs[1];
    double& left = sampleVariables[0];
    double& right = sampleVariables[1];
    for (std::int32_t i = 0; i < frames; ++i) {
        left = inLeft[i];
        right = inRight[i];
        DoSample();
        outLeft[i] = static_cast<Sample>(left);
        outRight[i] = static_cast<Sample>(right);
    }
}

template <typename Sample>
void CRunelSamples::ProcessChannels(Sample** inputs, Sample** outputs, std::int32_t frames,
                                    int channels) {
    for (std::int32_t i = 0; i < frames; ++i) {
        for (int c = channels - 1; c >= 0; --c) {
            sampleVariables[c] = inputs[c][i];
        }
        DoSample();
        for (int c = channels - 1; c >= 0; --c) {
            outputs[c][i] = static_cast<Sample>(sampleVariables[c]);
        }
    }
}
