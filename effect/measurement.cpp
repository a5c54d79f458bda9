// The measurement: the sample section raises each channel's peak slew, the
// history step appends the peaks once per drawn frame and starts over.
#include <emmintrin.h>

#include <cmath>
#include <limits>

#include "effect/runel_effect.h"
#include "runtime/audio_routine.h"
#include "shell/host_services.h"

namespace {

// Lanes of a pair of doubles: the earlier sample in the low lane.
double Low(__m128d x) {
    return _mm_cvtsd_f64(x);
}
double High(__m128d x) {
    return _mm_cvtsd_f64(_mm_unpackhi_pd(x, x));
}
__m128d Magnitude(__m128d x) {
    const __m128d allButSign = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    return _mm_and_pd(x, allButSign);
}

// All ones where a magnitude is finite; NaN compares false.
__m128d FiniteMask(__m128d magnitudes) {
    return _mm_cmple_pd(magnitudes, _mm_set1_pd(std::numeric_limits<double>::max()));
}
// Sanitize of magnitudes: NaN and infinity become 0.
__m128d FiniteOrZero(__m128d magnitudes) {
    return _mm_and_pd(magnitudes, FiniteMask(magnitudes));
}

// Four consecutive samples of a channel buffer, moved as raw bits so that
// they go out exactly as they came in, and widened to two pairs of doubles
// to measure.
template <typename Sample>
struct SampleQuad;

template <>
struct SampleQuad<double> {
    struct Bits {
        __m128i first, second;
    };
    static Bits Load(const double* at) {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2))};
    }
    static void Store(double* at, Bits bits) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bits.first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 2), bits.second);
    }
    static __m128d First(Bits bits) { return _mm_castsi128_pd(bits.first); }
    static __m128d Second(Bits bits) { return _mm_castsi128_pd(bits.second); }
};

template <>
struct SampleQuad<float> {
    using Bits = __m128i;
    static Bits Load(const float* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    static void Store(float* at, Bits bits) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bits);
    }
    static __m128d First(Bits bits) { return _mm_cvtps_pd(_mm_castsi128_ps(bits)); }
    static __m128d Second(Bits bits) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_unpackhi_epi64(bits, bits)));
    }
};

// The slews of the next four samples of a channel, as yet unsanitised.
struct QuadSlews {
    __m128d first, second;
};

// Whether the slews of both channels are all finite, given their sums: a
// sum is finite only then (NaN and infinity carry over, and no slew is
// negative; a sum too large for a double answers no, which costs time, not
// exactness).
bool AllFinite(__m128d leftSums, __m128d rightSums) {
    __m128d sums = _mm_add_pd(leftSums, rightSums);
    __m128d finite = _mm_cmple_pd(sums, _mm_set1_pd(std::numeric_limits<double>::max()));
    return _mm_movemask_pd(finite) == 3;
}
__m128d SumOf(QuadSlews slews) {
    return _mm_add_pd(slews.first, slews.second);
}

// One channel's part of DoSample over a block, four frames at a time. The
// high lanes hold the latest frame's values; the peak is the larger lane.
class ChannelSlew {
public:
    explicit ChannelSlew(double last) : last(_mm_set1_pd(last)) {}

    QuadSlews Slews(__m128d first, __m128d second) const {
        return {Between(last, first), Between(first, second)};
    }

    // Takes four samples with their slews as if all of them were finite, so
    // that sanitising would change nothing (a finite slew needs finite
    // samples on both sides of it), and adds the slews to the sums that tell
    // whether they were.
    void TakeAsFinite(__m128d second, QuadSlews slews) {
        slew = slews.second;
        peak = _mm_max_pd(peak, _mm_max_pd(slews.first, slews.second));
        last = second;
        sums = _mm_add_pd(sums, SumOf(slews));
    }

    // Takes four samples one by one, sanitised.
    void TakeExactly(__m128d first, __m128d second) {
        Single(Low(first));
        Single(High(first));
        Single(Low(second));
        Single(High(second));
    }

    // One frame, exactly as DoSample measures it (in both lanes, with the
    // loop's own constants).
    void Single(double sample) {
        __m128d samples = _mm_set1_pd(sample);
        slew = FiniteOrZero(Magnitude(_mm_sub_pd(samples, _mm_unpackhi_pd(last, last))));
        peak = _mm_max_pd(peak, slew);
        last = _mm_and_pd(samples, FiniteMask(Magnitude(samples)));
    }

    __m128d Sums() const { return sums; }
    double Last() const { return High(last); }
    double Slew() const { return High(slew); }
    double Peak() const { return Low(_mm_max_pd(peak, _mm_unpackhi_pd(peak, peak))); }

private:
    // |previous - sample| for two samples, the one before them the high lane
    // of earlier (|a - b| and |b - a| are the same number).
    static __m128d Between(__m128d earlier, __m128d samples) {
        return Magnitude(_mm_sub_pd(_mm_shuffle_pd(earlier, samples, 1), samples));
    }

    __m128d last;
    __m128d slew = _mm_setzero_pd();
    __m128d peak = _mm_setzero_pd();
    __m128d sums = _mm_setzero_pd();
};

// The stereo block's frames four at a time, the rest one by one.
template <typename Sample>
struct StereoQuads {
    using Quad = SampleQuad<Sample>;

    // Copies the quads out and measures them as if every slew were finite;
    // answers whether they were, and so whether the measurement is exact.
    static bool CopyAsFinite(const StereoBlock<Sample>& block, ChannelSlew& left,
                             ChannelSlew& right) {
        // Copied out of the block, so that no output store makes them reload.
        const Sample* inLeft = block.inLeft;
        const Sample* inRight = block.inRight;
        Sample* outLeft = block.outLeft;
        Sample* outRight = block.outRight;
        const std::int32_t end = QuadEnd(block);
        for (std::int32_t i = 0; i < end; i += 4) {
            typename Quad::Bits leftBits = Quad::Load(inLeft + i);
            typename Quad::Bits rightBits = Quad::Load(inRight + i);
            Quad::Store(outLeft + i, leftBits);
            Quad::Store(outRight + i, rightBits);
            Take(left, Quad::First(leftBits), Quad::Second(leftBits));
            Take(right, Quad::First(rightBits), Quad::Second(rightBits));
        }
        return AllFinite(left.Sums(), right.Sums());
    }

    // Copies the quads out without measuring them.
    static void Copy(const StereoBlock<Sample>& block) {
        const Sample* inLeft = block.inLeft;
        const Sample* inRight = block.inRight;
        Sample* outLeft = block.outLeft;
        Sample* outRight = block.outRight;
        const std::int32_t end = QuadEnd(block);
        for (std::int32_t i = 0; i < end; i += 4) {
            typename Quad::Bits leftBits = Quad::Load(inLeft + i);
            typename Quad::Bits rightBits = Quad::Load(inRight + i);
            Quad::Store(outLeft + i, leftBits);
            Quad::Store(outRight + i, rightBits);
        }
    }

    // Measures the block's quads from buffers that hold the inputs' very
    // bits: quads whose slews are all finite at once, the others sample by
    // sample, sanitised.
    static void MeasureExactly(const StereoBlock<Sample>& block, const Sample* inLeft,
                               const Sample* inRight, ChannelSlew& left, ChannelSlew& right) {
        const std::int32_t end = QuadEnd(block);
        for (std::int32_t i = 0; i < end; i += 4) {
            typename Quad::Bits leftBits = Quad::Load(inLeft + i);
            typename Quad::Bits rightBits = Quad::Load(inRight + i);
            __m128d leftFirst = Quad::First(leftBits);
            __m128d leftSecond = Quad::Second(leftBits);
            __m128d rightFirst = Quad::First(rightBits);
            __m128d rightSecond = Quad::Second(rightBits);
            QuadSlews leftSlews = left.Slews(leftFirst, leftSecond);
            QuadSlews rightSlews = right.Slews(rightFirst, rightSecond);
            if (AllFinite(SumOf(leftSlews), SumOf(rightSlews))) {
                left.TakeAsFinite(leftSecond, leftSlews);
                right.TakeAsFinite(rightSecond, rightSlews);
            } else {
                left.TakeExactly(leftFirst, leftSecond);
                right.TakeExactly(rightFirst, rightSecond);
            }
        }
    }

    // Copies and measures the frames after the last whole quad.
    static void CopyRest(const StereoBlock<Sample>& block, ChannelSlew& left, ChannelSlew& right) {
        for (std::int32_t i = QuadEnd(block); i < block.frames; ++i) {
            Sample leftSample = block.inLeft[i];
            Sample rightSample = block.inRight[i];
            block.outLeft[i] = leftSample;
            block.outRight[i] = rightSample;
            left.Single(leftSample);
            right.Single(rightSample);
        }
    }

private:
    static std::int32_t QuadEnd(const StereoBlock<Sample>& block) { return block.frames & ~3; }
    static void Take(ChannelSlew& channel, __m128d first, __m128d second) {
        channel.TakeAsFinite(second, channel.Slews(first, second));
    }
};

}  // namespace

class TRunelEffect::SampleSection {
public:
    explicit SampleSection(TRunelEffect& effect) : effect(effect) {}
    void operator()() { effect.TRunelEffect::DoSample(); }
    template <typename Sample>
    void operator()(const StereoBlock<Sample>& block) {
        effect.MeasureStereoBlock(block);
    }

private:
    TRunelEffect& effect;
};

// DoSample over a whole stereo block: the previous samples, the slews and
// the maxima stay in registers and are published once at the end, in
// DoSample's order. One pass copies the block and measures it as if every
// slew were finite, which saves the check per step; the rare block where one
// is not (NaN, infinity, overflow) is measured again, exactly, from the
// outputs, which then hold the inputs' bits. When both outputs are one
// buffer it ends holding the right channel, and the left input may be that
// buffer too: such a block is measured from its inputs before it is copied.
template <typename Sample>
void TRunelEffect::MeasureStereoBlock(const StereoBlock<Sample>& block) {
    using Quads = StereoQuads<Sample>;
    const ChannelSlew leftAtStart(LastLeft);
    const ChannelSlew rightAtStart(LastRight);
    ChannelSlew left = leftAtStart;
    ChannelSlew right = rightAtStart;
    if (block.outLeft == block.outRight) {
        Quads::MeasureExactly(block, block.inLeft, block.inRight, left, right);
        Quads::Copy(block);
    } else if (!Quads::CopyAsFinite(block, left, right)) {
        left = leftAtStart;
        right = rightAtStart;
        Quads::MeasureExactly(block, block.outLeft, block.outRight, left, right);
    }
    Quads::CopyRest(block, left, right);
    RefreshHostValues();
    SlewLeft = left.Slew();
    SlewRight = right.Slew();
    PeakLeft.RaiseTo(left.Peak());
    PeakRight.RaiseTo(right.Peak());
    LastLeft = left.Last();
    LastRight = right.Last();
    PendingSamples.Add(block.frames);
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
