// The measurement over whole stereo blocks against the sample section run
// frame by frame: over random blocks full of awkward values, and over every
// way a host may share buffers between inputs and outputs, both leave the
// same state, hand the same peaks to the history steps taken between
// blocks, and the buffers end as the per-frame routine leaves them. Each
// vector step, the plain one too where SSE2 is the native one, measures
// blocks of every length, alignment and edge value as the sample section.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "effect/block_measurement.h"
#include "effect/double_lanes.h"
#include "effect_probe.h"

namespace {

template <typename T>
std::uint64_t Bits(T x) {
    if constexpr (sizeof(T) == sizeof(float)) {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits;
    } else {
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits;
    }
}

// Mostly a wandering signal, with every kind of value the measurement must
// treat exactly as the per-frame section does, in the given percentage of
// samples.
template <typename T>
class AwkwardSignal {
public:
    explicit AwkwardSignal(unsigned seed) : random(seed) {}

    T Next(int edgePercent) {
        using Limits = std::numeric_limits<T>;
        const T edgeValues[] = {Limits::quiet_NaN(),
                                -Limits::quiet_NaN(),
                                Limits::signaling_NaN(),
                                Limits::infinity(),
                                -Limits::infinity(),
                                T(-0.0),
                                T(0),
                                Limits::denorm_min(),
                                -Limits::min() / 3,
                                Limits::max(),
                                Limits::lowest(),
                                T(1),
                                T(-1e30)};
        if (Chance(edgePercent)) {
            std::uniform_int_distribution<std::size_t> pick(0, std::size(edgeValues) - 1);
            return edgeValues[pick(random)];
        }
        level += std::uniform_real_distribution<T>(T(-0.1), T(0.1))(random);
        return level;
    }
    int Frames() { return std::uniform_int_distribution<int>(0, 97)(random); }
    bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; }

private:
    std::mt19937 random;
    T level = 0;
};

// The reference: the block section, then the sample section once per frame.
void ProcessPerFrame(TRunelEffect& effect, const std::vector<double>& left,
                     const std::vector<double>& right) {
    effect.DoBlock();
    for (std::size_t i = 0; i < left.size(); ++i) {
        effect.SampleAt(0) = left[i];
        effect.SampleAt(1) = right[i];
        effect.DoSample();
    }
}

template <typename T>
void Process(AEffect* effect, T** inputs, T** outputs, int frames) {
    if constexpr (sizeof(T) == sizeof(float)) {
        effect->processReplacing(effect, inputs, outputs, frames);
    } else {
        effect->processDoubleReplacing(effect, inputs, outputs, frames);
    }
}

void ExpectSameState(TRunelEffect& block, TRunelEffect& perFrame, int round) {
    struct Value {
        const char* name;
        double block, perFrame;
    };
    const Value values[] = {
        {"SlewLeft", block.SlewLeft, perFrame.SlewLeft},
        {"SlewRight", block.SlewRight, perFrame.SlewRight},
        {"PeakLeft", block.PeakLeft, perFrame.PeakLeft},
        {"PeakRight", block.PeakRight, perFrame.PeakRight},
        {"LastLeft", block.LastLeft, perFrame.LastLeft},
        {"LastRight", block.LastRight, perFrame.LastRight},
        {"sample 0", block.SampleAt(0), perFrame.SampleAt(0)},
        {"sample 1", block.SampleAt(1), perFrame.SampleAt(1)},
        {"GraphWidth", block.GraphWidth, perFrame.GraphWidth},
        {"GraphHeight", block.GraphHeight, perFrame.GraphHeight},
        {"sample rate", block.SampleRate.seen, perFrame.SampleRate.seen},
    };
    for (const Value& v : values) {
        EXPECT_EQ(Bits(v.block), Bits(v.perFrame))
            << v.name << " after round " << round << ": " << v.block << " against " << v.perFrame;
    }
    EXPECT_EQ(block.PendingSamples.Pending(), perFrame.PendingSamples.Pending()) << round;
}

template <typename T>
void CompareOverRandomBlocks(unsigned seed) {
    EffectInstance block, perFrame;
    block.resume();
    perFrame.resume();
    AwkwardSignal<T> signal(seed);
    for (int round = 0; round < 400; ++round) {
        const int frames = signal.Frames();
        // Some blocks all finite, some with a rare edge value, most full of them.
        const int edgePercent = signal.Chance(20) ? 0 : signal.Chance(25) ? 1 : 12;
        std::vector<T> in[2] = {std::vector<T>(frames), std::vector<T>(frames)};
        std::vector<double> widened[2] = {std::vector<double>(frames), std::vector<double>(frames)};
        for (int i = 0; i < frames; ++i) {
            for (int c = 0; c < 2; ++c) {
                in[c][i] = signal.Next(edgePercent);
                widened[c][i] = in[c][i];
            }
        }
        const std::vector<T> sent[2] = {in[0], in[1]};
        std::vector<T> out[2] = {std::vector<T>(frames), std::vector<T>(frames)};
        T* inputs[2] = {in[0].data(), in[1].data()};
        T* separate[2] = {out[0].data(), out[1].data()};
        const bool inPlace = signal.Chance(30);
        Process(block.aeffect, inputs, inPlace ? inputs : separate, frames);
        ProcessPerFrame(perFrame.effect(), widened[0], widened[1]);

        for (int c = 0; c < 2; ++c) {
            const std::vector<T>& came = inPlace ? in[c] : out[c];
            for (int i = 0; i < frames; ++i) {
                ASSERT_EQ(Bits(came[i]), Bits(sent[c][i])) << "round " << round << " frame " << i;
            }
        }
        ExpectSameState(block.effect(), perFrame.effect(), round);
        if (signal.Chance(25)) {
            block.historyStep();
            perFrame.historyStep();
            EXPECT_EQ(block.newestLeft(), perFrame.newestLeft()) << round;
            EXPECT_EQ(block.newestRight(), perFrame.newestRight()) << round;
        }
    }
}

// Which of four buffers each channel reads and writes.
struct Aliasing {
    const char* name;
    int inLeft, inRight, outLeft, outRight;
};
const Aliasing kAliasings[] = {
    {"separate", 0, 1, 2, 3},
    {"in place", 0, 1, 0, 1},
    {"crossed", 0, 1, 1, 0},
    {"both outputs one buffer", 0, 1, 2, 2},
    {"both outputs the left input", 0, 1, 0, 0},
    {"both outputs the right input", 0, 1, 1, 1},
    {"both inputs one buffer", 0, 0, 2, 3},
    {"one buffer for all", 0, 0, 0, 0},
};

// A left channel whose largest slew comes after its first quad of frames,
// against a quiet right one, with the non-finite value, if any, first.
template <typename T>
std::vector<T> LeftSignal(int frames, T first) {
    const T pattern[] = {first, T(0.5), T(0.25), T(0.75), T(0.1)};
    std::vector<T> left(frames);
    for (int i = 0; i < frames; ++i) {
        left[i] = i < 5 ? pattern[i] : T(0.1) + T(0.001) * T(i % 7);
    }
    return left;
}

template <typename T>
void CompareUnderEveryAliasing() {
    using Limits = std::numeric_limits<T>;
    const T firsts[] = {T(0.3), Limits::quiet_NaN(), Limits::infinity(), -Limits::infinity()};
    for (const Aliasing& aliasing : kAliasings) {
        for (int frames : {5, 1027}) {
            for (T first : firsts) {
                SCOPED_TRACE(testing::Message() << aliasing.name << ", " << frames
                                                << " frames, first left sample " << first);
                std::vector<T> buffers[4];
                buffers[aliasing.inLeft] = LeftSignal<T>(frames, first);
                buffers[aliasing.inRight].resize(frames);
                for (std::vector<T>& buffer : buffers) {
                    buffer.resize(frames);
                }
                std::vector<T> perFrameBuffers[4] = {buffers[0], buffers[1], buffers[2],
                                                     buffers[3]};

                EffectInstance block, perFrame;
                block.resume();
                perFrame.resume();
                T* inputs[2] = {buffers[aliasing.inLeft].data(), buffers[aliasing.inRight].data()};
                T* outputs[2] = {buffers[aliasing.outLeft].data(),
                                 buffers[aliasing.outRight].data()};
                Process(block.aeffect, inputs, outputs, frames);

                // The per-frame routine: both inputs of a frame read, then
                // both outputs written, left first.
                TRunelEffect& effect = perFrame.effect();
                effect.DoBlock();
                for (int i = 0; i < frames; ++i) {
                    effect.SampleAt(0) = perFrameBuffers[aliasing.inLeft][i];
                    effect.SampleAt(1) = perFrameBuffers[aliasing.inRight][i];
                    effect.DoSample();
                    perFrameBuffers[aliasing.outLeft][i] = static_cast<T>(effect.SampleAt(0));
                    perFrameBuffers[aliasing.outRight][i] = static_cast<T>(effect.SampleAt(1));
                }

                for (int b = 0; b < 4; ++b) {
                    for (int i = 0; i < frames; ++i) {
                        ASSERT_EQ(Bits(buffers[b][i]), Bits(perFrameBuffers[b][i]))
                            << "buffer " << b << " frame " << i;
                    }
                }
                ExpectSameState(block.effect(), effect, 0);
                block.historyStep();
                perFrame.historyStep();
                EXPECT_EQ(block.newestLeft(), perFrame.newestLeft());
                EXPECT_EQ(block.newestRight(), perFrame.newestRight());
            }
        }
    }
}

// The sample section over one block, from the given last samples and no
// peak, as the frames leave the channels.
StereoSlews MeasurePerFrame(TRunelEffect& effect, const std::vector<double>& left,
                            const std::vector<double>& right, double lastLeft, double lastRight) {
    effect.LastLeft = lastLeft;
    effect.LastRight = lastRight;
    effect.PeakLeft.Take();
    effect.PeakRight.Take();
    for (std::size_t i = 0; i < left.size(); ++i) {
        effect.SampleAt(0) = left[i];
        effect.SampleAt(1) = right[i];
        effect.DoSample();
    }
    return {{effect.SlewLeft, effect.PeakLeft, effect.LastLeft},
            {effect.SlewRight, effect.PeakRight, effect.LastRight}};
}

void ExpectSameSlews(const ChannelSlews& path, const ChannelSlews& perFrame) {
    EXPECT_EQ(Bits(path.slew), Bits(perFrame.slew)) << path.slew << " against " << perFrame.slew;
    EXPECT_EQ(Bits(path.peak), Bits(perFrame.peak)) << path.peak << " against " << perFrame.peak;
    EXPECT_EQ(Bits(path.last), Bits(perFrame.last)) << path.last << " against " << perFrame.last;
}

// Where a block's edge values go: one value, or the largest float followed
// by the lowest, whose difference overflows.
template <typename T>
struct Edge {
    T value;
    bool thenLowest;
};

template <typename T>
std::vector<Edge<T>> EdgeValues() {
    using Limits = std::numeric_limits<T>;
    return {{Limits::quiet_NaN(), false},
            {-Limits::quiet_NaN(), false},
            {Limits::signaling_NaN(), false},
            {Limits::infinity(), false},
            {-Limits::infinity(), false},
            {Limits::max(), false},
            {Limits::max(), true},
            {Limits::denorm_min(), false},
            {T(-0.0), false},
            {T(2), false}};
}

// Each frame of short blocks, and the first, quad-edge and last frames of
// a long one.
std::vector<int> EdgePositions(int frames) {
    std::vector<int> positions;
    for (int i = 0; i < frames; ++i) {
        if (frames <= 17 || i < 5 || i == frames / 2 || i >= frames - 5) {
            positions.push_back(i);
        }
    }
    return positions;
}

template <typename Lanes, typename T>
void CompareOverEdgeTables() {
    EffectInstance reference;
    reference.resume();
    for (int frames : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 1027}) {
        for (int alignment = 0; alignment < 4; ++alignment) {
            for (const Edge<T>& edge : EdgeValues<T>()) {
                for (int channel = 0; channel < 2; ++channel) {
                    for (int at : EdgePositions(frames)) {
                        SCOPED_TRACE(testing::Message()
                                     << frames << " frames from sample " << alignment << ", "
                                     << edge.value << (edge.thenLowest ? " then lowest" : "")
                                     << " at frame " << at << " of channel " << channel);
                        std::vector<T> in[2], out[2];
                        for (int c = 0; c < 2; ++c) {
                            in[c].resize(alignment + frames);
                            out[c].resize(alignment + frames);
                            for (int i = 0; i < frames; ++i) {
                                in[c][alignment + i] = T(0.4 * std::sin(0.05 * i + c));
                            }
                        }
                        in[channel][alignment + at] = edge.value;
                        if (edge.thenLowest && at + 1 < frames) {
                            in[channel][alignment + at + 1] = std::numeric_limits<T>::lowest();
                        }
                        const std::vector<double> widened[2] = {
                            {in[0].begin() + alignment, in[0].end()},
                            {in[1].begin() + alignment, in[1].end()}};

                        const StereoBlock<T> block{
                            in[0].data() + alignment, in[1].data() + alignment,
                            out[0].data() + alignment, out[1].data() + alignment, frames};
                        const StereoSlews path = MeasureStereoSlews<Lanes>(block, 0.25, -0.5);
                        const StereoSlews perFrame =
                            MeasurePerFrame(reference.effect(), widened[0], widened[1], 0.25, -0.5);
                        ExpectSameSlews(path.left, perFrame.left);
                        ExpectSameSlews(path.right, perFrame.right);
                        for (int c = 0; c < 2; ++c) {
                            for (int i = alignment; i < alignment + frames; ++i) {
                                ASSERT_EQ(Bits(out[c][i]), Bits(in[c][i])) << "frame " << i;
                            }
                        }
                    }
                }
            }
        }
    }
}

template <typename Lanes>
class BlockMeasurementPath : public testing::Test {};

#if defined(__SSE2__)
using VectorSteps = testing::Types<PortableLanes, Sse2Lanes>;
#else
using VectorSteps = testing::Types<PortableLanes>;
#endif
TYPED_TEST_SUITE(BlockMeasurementPath, VectorSteps);

}  // namespace

TYPED_TEST(BlockMeasurementPath, MatchesTheSampleSectionOverLengthsAlignmentsAndEdgeValues) {
    CompareOverEdgeTables<TypeParam, float>();
    CompareOverEdgeTables<TypeParam, double>();
}

TEST(BlockMeasurement, MatchesTheSampleSectionUnderEveryAliasingOfTheBuffers) {
    CompareUnderEveryAliasing<float>();
    CompareUnderEveryAliasing<double>();
}

TEST(BlockMeasurement, MatchesTheSampleSectionFrameByFrameInSinglePrecision) {
    for (unsigned seed : {1u, 2u, 3u}) {
        CompareOverRandomBlocks<float>(seed);
    }
}

TEST(BlockMeasurement, MatchesTheSampleSectionFrameByFrameInDoublePrecision) {
    for (unsigned seed : {4u, 5u, 6u}) {
        CompareOverRandomBlocks<double>(seed);
    }
}
