// The slew-rate meter: it passes audio through untouched, measures per
// channel the largest sample-to-sample difference, and keeps the last 100
// measurements of each channel for its display.
#pragma once

#include "effect/shared_value.h"
#include "runtime/runel.h"

struct StereoSlews;

class TRunelEffect final : public TRunel {
public:
    TRunelEffect() = default;
    ~TRunelEffect() override = default;

    void DoSlider() override;
    void DoBlock() override;
    void DoSample() override;
    void DoReset() override;
    void DoInit() override;
    void DoGfx(double width, double height) override;
    void DoSerialize() override;
    void ProcessFloat(float** inputs, float** outputs, std::int32_t frames) override;
    void ProcessDouble(double** inputs, double** outputs, std::int32_t frames) override;

    // The pulse's step of one drawn frame, which DoGfx takes first; callers
    // that stand in for frames drawn unseen take it alone.
    void GlowStep();

    // A host value as fetched and as the sections see it.
    struct HostValue {
        SharedValue fetched;
        SharedValue seen;
        void Refresh() { seen = fetched; }
        void Set(double x) {
            fetched = x;
            seen = x;
        }
    };

    double VersionStamp = 0;
    double HistorySize = 0;
    double LeftHistoryBase = 0;
    double RightHistoryBase = 0;
    double HistoryIndex = 0;
    SharedValue PeakLeft;
    SharedValue PeakRight;
    SharedValue LastLeft;
    SharedValue LastRight;
    FrameCounter PendingSamples;
    SharedValue SlewLeft;
    SharedValue SlewRight;
    SharedValue GraphWidth;
    SharedValue GraphHeight;
    double StateIndex = 0;
    double LogoX = 0;
    double LogoY = 0;
    double GlowAlpha = 0;
    double GlowPhase = 0;
    double LabelX = 0;
    double LabelY = 0;
    double FullScaleStep = 0;
    double SegmentX1 = 0;
    double SegmentY1 = 0;
    double SegmentX2 = 0;
    double SegmentY2 = 0;

    HostValue SampleRate;
    HostValue InputChannels;
    HostValue BlockSize;
    HostValue Tempo;
    HostValue TimeSignatureNumerator;
    HostValue TimeSignatureDenominator;
    SharedValue TransportState;
    SharedValue TransportPosition;

private:
    friend class TRunelEffectProbe;  // lets tests step the history without a display

    // What the audio routines run: DoSample per frame, or for stereo blocks
    // the same measurement over the whole block.
    class SampleSection;
    void TakeBlockSlews(const StereoSlews& slews, std::int32_t frames);

    void ClearVariables();
    void FetchHostValues();
    // The sections' copies of the host values take the fetched ones.
    void RefreshHostValues() {
        SampleRate.Refresh();
        InputChannels.Refresh();
        BlockSize.Refresh();
        Tempo.Refresh();
        TimeSignatureNumerator.Refresh();
        TimeSignatureDenominator.Refresh();
    }
    void HistoryStep();
    void DrawTrace(double historyBase, double graphWidth, double graphHeight);
};
