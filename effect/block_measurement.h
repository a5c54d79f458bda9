// DoSample's measurement over a whole stereo block, on either vector step
// of effect/double_lanes.h: it copies the block's inputs to its outputs as
// the per-frame routine would and gives what the frames leave in each
// channel's slew, peak and last sample.
#pragma once

#include <cstdint>

#include "runtime/samples.h"

// What a channel's frames leave behind: the last frame's slew, the largest
// slew and the last sample, all sanitised.
struct ChannelSlews {
    double slew, peak, last;
};
struct StereoSlews {
    ChannelSlews left, right;
};

// Internal linkage: the measurement's source (and its test) has a copy of
// its own, which the compiler folds whole into the audio routine.
namespace {
namespace block_measurement {

// The slews of the next four samples of a channel, as yet unsanitised.
template <typename Lanes>
struct QuadSlews {
    typename Lanes::Pair first, second;
};

// One channel's part of DoSample over a block, four frames at a time. The
// high lanes hold the latest frame's values; the peak is the larger lane.
template <typename Lanes>
class ChannelSlew {
public:
    using Pair = typename Lanes::Pair;
    explicit ChannelSlew(double last) : last(Lanes::Splat(last)) {}

    QuadSlews<Lanes> Slews(Pair first, Pair second) const {
        return {Between(last, first), Between(first, second)};
    }

    // Takes four samples with their slews as if all of them were finite, so
    // that sanitising would change nothing (a finite slew needs finite
    // samples on both sides of it), and adds the slews to the sums that tell
    // whether they were.
    void TakeAsFinite(Pair second, QuadSlews<Lanes> slews) {
        slew = slews.second;
        peak = Lanes::Max(peak, Lanes::Max(slews.first, slews.second));
        last = second;
        sums = Lanes::Add(sums, SumOf(slews));
    }

    // Takes four samples one by one, sanitised.
    void TakeExactly(Pair first, Pair second) {
        Single(Lanes::Low(first));
        Single(Lanes::High(first));
        Single(Lanes::Low(second));
        Single(Lanes::High(second));
    }

    // One frame, exactly as DoSample measures it (in both lanes, with the
    // loop's own constants).
    void Single(double sample) {
        Pair samples = Lanes::Splat(sample);
        Pair previous = Lanes::Splat(Lanes::High(last));
        slew = Lanes::FiniteOrZero(Lanes::Magnitude(Lanes::Subtract(samples, previous)));
        peak = Lanes::Max(peak, slew);
        last = Lanes::FiniteOrZero(samples);
    }

    static Pair SumOf(QuadSlews<Lanes> slews) { return Lanes::Add(slews.first, slews.second); }
    Pair Sums() const { return sums; }
    ChannelSlews Result() const {
        return {Lanes::High(slew), Lanes::Low(Lanes::Max(peak, Lanes::Splat(Lanes::High(peak)))),
                Lanes::High(last)};
    }

private:
    // |previous - sample| for two samples, the one before them the high lane
    // of earlier (|a - b| and |b - a| are the same number).
    static Pair Between(Pair earlier, Pair samples) {
        return Lanes::Magnitude(Lanes::Subtract(Lanes::Straddle(earlier, samples), samples));
    }

    Pair last;
    Pair slew = Lanes::Splat(0.0);
    Pair peak = Lanes::Splat(0.0);
    Pair sums = Lanes::Splat(0.0);
};

// Whether the slews of both channels are all finite, given their sums: a
// sum is finite only then (NaN and infinity carry over, and no slew is
// negative; a sum too large for a double answers no, which costs time, not
// exactness).
template <typename Lanes>
bool AllFinite(typename Lanes::Pair leftSums, typename Lanes::Pair rightSums) {
    return Lanes::BothFinite(Lanes::Add(leftSums, rightSums));
}

// The stereo block's frames four at a time, the rest one by one.
template <typename Lanes, typename Sample>
struct StereoQuads {
    using Quad = typename Lanes::template Quad<Sample>;
    using Channel = ChannelSlew<Lanes>;

    // Copies the quads out, and with Measure takes each into its channel.
    template <bool Measure>
    static void CopyQuads(const StereoBlock<Sample>& block, Channel* left, Channel* right) {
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
            if constexpr (Measure) {
                Take(*left, Quad::First(leftBits), Quad::Second(leftBits));
                Take(*right, Quad::First(rightBits), Quad::Second(rightBits));
            }
        }
    }

    // Copies the quads out and measures them as if every slew were finite;
    // answers whether they were, and so whether the measurement is exact.
    static bool CopyAsFinite(const StereoBlock<Sample>& block, Channel& left, Channel& right) {
        CopyQuads<true>(block, &left, &right);
        return AllFinite<Lanes>(left.Sums(), right.Sums());
    }

    // Copies the quads out without measuring them.
    static void Copy(const StereoBlock<Sample>& block) {
        CopyQuads<false>(block, nullptr, nullptr);
    }

    // Measures the block's quads from buffers that hold the inputs' very
    // bits: quads whose slews are all finite at once, the others sample by
    // sample, sanitised.
    static void MeasureExactly(const StereoBlock<Sample>& block, const Sample* inLeft,
                               const Sample* inRight, Channel& left, Channel& right) {
        const std::int32_t end = QuadEnd(block);
        for (std::int32_t i = 0; i < end; i += 4) {
            typename Quad::Bits leftBits = Quad::Load(inLeft + i);
            typename Quad::Bits rightBits = Quad::Load(inRight + i);
            typename Lanes::Pair leftFirst = Quad::First(leftBits);
            typename Lanes::Pair leftSecond = Quad::Second(leftBits);
            typename Lanes::Pair rightFirst = Quad::First(rightBits);
            typename Lanes::Pair rightSecond = Quad::Second(rightBits);
            QuadSlews<Lanes> leftSlews = left.Slews(leftFirst, leftSecond);
            QuadSlews<Lanes> rightSlews = right.Slews(rightFirst, rightSecond);
            if (AllFinite<Lanes>(Channel::SumOf(leftSlews), Channel::SumOf(rightSlews))) {
                left.TakeAsFinite(leftSecond, leftSlews);
                right.TakeAsFinite(rightSecond, rightSlews);
            } else {
                left.TakeExactly(leftFirst, leftSecond);
                right.TakeExactly(rightFirst, rightSecond);
            }
        }
    }

    // Copies and measures the frames after the last whole quad.
    static void CopyRest(const StereoBlock<Sample>& block, Channel& left, Channel& right) {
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
    static void Take(Channel& channel, typename Lanes::Pair first, typename Lanes::Pair second) {
        channel.TakeAsFinite(second, channel.Slews(first, second));
    }
};

}  // namespace block_measurement

// The previous samples, the slews and the maxima stay in registers. One pass
// copies the block and measures it as if every slew were finite, which saves
// the check per step; the rare block where one is not (NaN, infinity,
// overflow) is measured again, exactly, from the outputs, which then hold
// the inputs' bits. When both outputs are one buffer it ends holding the
// right channel, and the left input may be that buffer too: such a block is
// measured from its inputs before it is copied.
template <typename Lanes, typename Sample>
StereoSlews MeasureStereoSlews(const StereoBlock<Sample>& block, double lastLeft,
                               double lastRight) {
    using Quads = block_measurement::StereoQuads<Lanes, Sample>;
    using Channel = block_measurement::ChannelSlew<Lanes>;
    const Channel leftAtStart(lastLeft);
    const Channel rightAtStart(lastRight);
    Channel left = leftAtStart;
    Channel right = rightAtStart;
    if (block.outLeft == block.outRight) {
        Quads::MeasureExactly(block, block.inLeft, block.inRight, left, right);
        Quads::Copy(block);
    } else if (!Quads::CopyAsFinite(block, left, right)) {
        left = leftAtStart;
        right = rightAtStart;
        Quads::MeasureExactly(block, block.outLeft, block.outRight, left, right);
    }
    Quads::CopyRest(block, left, right);
    return {left.Result(), right.Result()};
}

}  // namespace
