// The sample variables and the audio routines that run the block and sample
// sections over the host's buffers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "runtime/sliders.h"

// One host block of two channels, as the stereo audio routine hands it to a
// sample section that takes whole blocks. Such a section measures the block
// and writes every output sample as the very value of its input, reading
// both inputs of a frame before it writes that frame's outputs, so that the
// host may pass the same buffers as inputs and outputs.
template <typename Sample>
struct StereoBlock {
    const Sample* inLeft;
    const Sample* inRight;
    Sample* outLeft;
    Sample* outRight;
    std::int32_t frames;  // at least 1
};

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
    // own, called directly, so that the per-frame path makes no virtual call.
    // A section that takes whole stereo blocks gets them in the two-channel
    // case (the definition and the form of such a section are in
    // runtime/audio_routine.h).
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
