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
    double& SampleAt(double channel) {
        return sampleVariables[ToInt(channel) & (kMaxChannels - 1)];
    }

    // The audio routines: the block section once, then the sample section
    // once per frame between copying the channels in and out.
    virtual void ProcessFloat(float** inputs, float** outputs, std::int32_t frames);
    virtual void ProcessDouble(double** inputs, double** outputs, std::int32_t frames);

protected:
    // The audio routine over a given sample section; an effect hands in its
    // own, called directly, so that the per-frame path makes no virtual call
    // (the definition is in runtime/audio_routine.h).
    template <typename Sample, typename SampleSection>
    void Process(Sample** inputs, Sample** outputs, std::int32_t frames,
                 SampleSection sampleSection);

private:
    template <typename Sample, typename SampleSection>
    void ProcessStereo(Sample** inputs, Sample** outputs, std::int32_t frames,
                       SampleSection& sampleSection);
    template <typename Sample, typename SampleSection>
    void ProcessChannels(Sample** inputs, Sample** outputs, std::int32_t frames, int channels,
                         SampleSection& sampleSection);
    template <typename Sample>
    int ChannelCount();

    static constexpr int kUnread = -1;
    std::unique_ptr<double[]> sampleVariables;
    // The channel count, read from the host-facing effect on the first call
    // of each routine; atomics because two routines may start at once.
    std::atomic<int> floatChannels{kUnread};
    std::atomic<int> doubleChannels{kUnread};
};
