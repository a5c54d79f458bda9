// The measurement: the sample section raises each channel's peak slew, the
// history step appends the peaks once per drawn frame and starts over.
#include <cmath>

#include "effect/runel_effect.h"
#include "runtime/audio_routine.h"
#include "shell/host_services.h"

// The audio routines with this effect's sample section called directly and
// folded into the frame loop.
void TRunelEffect::ProcessFloat(float** inputs, float** outputs, std::int32_t frames) {
    Process(inputs, outputs, frames, [this] { TRunelEffect::DoSample(); });
}

void TRunelEffect::ProcessDouble(double** inputs, double** outputs, std::int32_t frames) {
    Process(inputs, outputs, frames, [this] { TRunelEffect::DoSample(); });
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
    PendingSamples.AddOne();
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
