// The measurement: the sample section raises each channel's peak slew, the
// history step appends the peaks once per drawn frame and starts over.
#include <cmath>

#include "effect/block_measurement.h"
#include "effect/double_lanes.h"
#include "effect/runel_effect.h"
#include "runtime/audio_routine.h"
#include "shell/host_services.h"

// What the audio routines run: DoSample per frame, or for stereo blocks the
// same measurement over the whole block on the processor's vector step.
class TRunelEffect::SampleSection {
public:
    explicit SampleSection(TRunelEffect& effect) : effect(effect) {}
    void operator()() { effect.TRunelEffect::DoSample(); }
    template <typename Sample>
    void operator()(const StereoBlock<Sample>& block) {
        effect.TakeBlockSlews(
            MeasureStereoSlews<NativeLanes>(block, effect.LastLeft, effect.LastRight),
            block.frames);
    }

private:
    TRunelEffect& effect;
};

// What a stereo block's frames leave, published once, in DoSample's order.
void TRunelEffect::TakeBlockSlews(const StereoSlews& slews, std::int32_t frames) {
    RefreshHostValues();
    SlewLeft = slews.left.slew;
    SlewRight = slews.right.slew;
    PeakLeft.RaiseTo(slews.left.peak);
    PeakRight.RaiseTo(slews.right.peak);
    LastLeft = slews.left.last;
    LastRight = slews.right.last;
    PendingSamples.Add(frames);
    GraphWidth = 400;
    GraphHeight = 400;
}

void TRunelEffect::ProcessFloat(float** inputs, float** outputs, std::int32_t frames) {
    Process(inputs, outputs, frames, SampleSection(*this));
}

void TRunelEffect::ProcessDouble(double** inputs, double** outputs, std::int32_t frames) {
    Process(inputs, outputs, frames, SampleSection(*this));
}

void TRunelEffect::FetchHostValues() {
    SampleRate.Set(Sanitize(VeSTGetSampleRate(HostEffect)));
    InputChannels.Set(Sanitize(VeSTGetNumInputs(HostEffect)));
    BlockSize.Set(Sanitize(VeSTGetBlockSize(HostEffect)));
    Tempo.Set(Sanitize(VeSTGetTempo(HostEffect)));
    TimeSignatureNumerator.Refresh();
    TimeSignatureDenominator.Refresh();
}

void TRunelEffect::DoBlock() {
    double tempo = Tempo.fetched;
    double numerator = TimeSignatureNumerator.fetched;
    double denominator = TimeSignatureDenominator.fetched;
    VeSTGetTimeSignature(HostEffect, &tempo, &numerator, &denominator);
    Tempo.fetched = Sanitize(tempo);
    TimeSignatureNumerator.fetched = Sanitize(numerator);
    TimeSignatureDenominator.fetched = Sanitize(denominator);
    // Two statements, so that the host is asked whether it plays before it
    // is asked whether it records.
    double playing = VeSTIsPlaying(HostEffect);
    double recording = VeSTIsRecording(HostEffect) == 1 ? 4 : 0;
    TransportState = playing + recording;
    TransportPosition = Sanitize(VeSTGetPpqPos(HostEffect));
    RefreshHostValues();
}

void TRunelEffect::DoSample() {
    RefreshHostValues();
    double left = SampleAt(0);
    double right = SampleAt(1);
    SlewLeft = Sanitize(std::fabs(left - LastLeft));
    SlewRight = Sanitize(std::fabs(right - LastRight));
    PeakLeft.RaiseTo(SlewLeft);
    PeakRight.RaiseTo(SlewRight);
    LastLeft = Sanitize(left);
    LastRight = Sanitize(right);
    PendingSamples.Add(1);
    GraphWidth = 400;
    GraphHeight = 400;
}

void TRunelEffect::HistoryStep() {
    if (!(PendingSamples.Take() > 0)) {
        return;
    }
    HistoryIndex = 0;
    LoopLimit shift;
    while (shift.Enter(HistorySize - 1 > HistoryIndex)) {
        MemoryAt(LeftHistoryBase, HistoryIndex) =
            Sanitize(MemoryAt(LeftHistoryBase, HistoryIndex + 1));
        MemoryAt(RightHistoryBase, HistoryIndex) =
            Sanitize(MemoryAt(RightHistoryBase, HistoryIndex + 1));
        HistoryIndex = Sanitize(HistoryIndex + 1);
    }
    MemoryAt(LeftHistoryBase, HistorySize - 1) = Sanitize(PeakLeft.Take());
    MemoryAt(RightHistoryBase, HistorySize - 1) = Sanitize(PeakRight.Take());
}
