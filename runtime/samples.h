// The sample variables and the audio routines that run the block and sample
// sections over the host's buffers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "runtime/sliders.h"

class CRunelSamples : public CRunelSliders {
public:
    static constexpr int kMaxChannels = 64;

    CRunelSamples() : sampleVariables(new double[kMaxChannels]()) {}

    virtual void DoBlock() {}
    virtual void DoSample() {}

    // The sample variable of channel ToInt(channel), masked to 0..63.
    double& SampleAt(double channel) { return sampleVariables[ToInt(channel) & (kMaxChannels - 1)]; }

    void ProcessFloat(float** inputs, float** outputs, std::int32_t frames);
    void ProcessDouble(double** inputs, double** outputs, std::int32_t frames);

private:
    template <typename Sample>
    void Process(Sample** inputs, Sample** outputs, std::int32_t frames,
                 std::atomic<int>& channelCount);
    template <typename Sample>
    void ProcessStereo(Sample** inputs, Sample** outputs, std::int32_t frames);
    template <typename Sample>
    void ProcessChannels(Sample** inputs, Sample** outputs, std::int32_t frames, int channels);
    int ChannelCount(std::atomic<int>& cached);

    static constexpr int kUnread = -1;
    std::unique_ptr<double[]> sampleVariables;
    // The channel count, read from the host-facing effect on the first call
    // of each routine; atomics because two routines may start at once.
    std::atomic<int> floatChannels{kUnread};
    std::atomic<int> doubleChannels{kUnread};
};
