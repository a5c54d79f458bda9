// The whole-file statistics of one channel, fed in blocks as mvhost feeds
// them: where the meter's rules and the range merging have edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "tools/host/slew_statistics.h"

namespace mv::test {
namespace {

using mv::host::ChannelStatistics;
using mv::host::FrameRange;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The samples in blocks of `block`, at 44.1 kHz (the lower ceiling 0.2875).
ChannelStatistics Measure(const std::vector<double>& samples, size_t block) {
    ChannelStatistics statistics(mv::host::CeilingsAt(44100), 10);
    for (size_t first = 0; first < samples.size(); first += block) {
        const size_t count = std::min(block, samples.size() - first);
        statistics.add(samples.data() + first, count, static_cast<long long>(first));
    }
    return statistics;
}

std::vector<std::pair<long long, long long>> Pairs(const std::vector<FrameRange>& ranges) {
    std::vector<std::pair<long long, long long>> pairs;
    for (const FrameRange& range : ranges) pairs.emplace_back(range.first, range.last);
    return pairs;
}

TEST(SlewStatistics, TheSameForAnyBlocks) {
    std::vector<double> samples;
    for (int i = 0; i < 1000; ++i) samples.push_back(std::sin(i * 1.3) * (i % 7 == 0 ? 0.4 : 0.1));
    samples[500] = kNan;
    const ChannelStatistics whole = Measure(samples, samples.size());
    for (const size_t block : {1u, 3u, 64u, 999u}) {
        const ChannelStatistics cut = Measure(samples, block);
        EXPECT_EQ(cut.largest(), whole.largest()) << block;
        EXPECT_EQ(cut.largestFrame(), whole.largestFrame()) << block;
        EXPECT_EQ(cut.overLower().samples, whole.overLower().samples) << block;
        EXPECT_EQ(Pairs(cut.overLower().ranges), Pairs(whole.overLower().ranges)) << block;
        EXPECT_EQ(cut.samplePeak(), whole.samplePeak()) << block;
    }
}

// Over-samples less than the merge distance (10 frames here) apart are one
// range; 10 apart are two.
TEST(SlewStatistics, MergesRangesCloserThanTheDistance) {
    std::vector<double> samples(60, 0.0);
    for (const int frame : {5, 14, 25}) samples[static_cast<size_t>(frame)] = 0.3;
    const ChannelStatistics statistics = Measure(samples, 7);
    // Each pulse is two slews over the lower ceiling: at it and after it.
    EXPECT_EQ(statistics.overLower().samples, 6);
    const std::vector<std::pair<long long, long long>> expected = {{5, 15}, {25, 26}};
    EXPECT_EQ(Pairs(statistics.overLower().ranges), expected);
    EXPECT_EQ(statistics.overUpper().samples, 0);
}

TEST(SlewStatistics, SkipsWhatTheMeterSkips) {
    // A NaN (frame 2) and an infinity (4) are counted, and the sample after
    // each is measured against 0: 0.3 and 0.29 go over the lower ceiling. A
    // difference too large for a double (7) is no slew, but its sample is
    // the next one's previous: frame 8 does not move.
    const ChannelStatistics statistics =
        Measure({0.0, 0.2, kNan, 0.3, -kInfinity, 0.29, 1e308, -1e308, -1e308}, 3);
    EXPECT_EQ(statistics.nanSamples(), 1);
    EXPECT_EQ(statistics.infiniteSamples(), 1);
    EXPECT_EQ(statistics.overLower().samples, 3);
    EXPECT_EQ(Pairs(statistics.overLower().ranges),
              (std::vector<std::pair<long long, long long>>{{3, 6}}));
    EXPECT_EQ(statistics.largest(), 1e308 - 0.29);
    EXPECT_EQ(statistics.largestFrame(), 6);
    EXPECT_EQ(statistics.samplePeak(), 1e308);
}

TEST(SlewStatistics, NoFiniteSampleHasNoPeak) {
    const ChannelStatistics statistics = Measure({kNan, kInfinity, kNan}, 2);
    EXPECT_EQ(statistics.samplePeak(), -1);
    EXPECT_EQ(statistics.largestFrame(), -1);
    EXPECT_EQ(statistics.largest(), 0);
}

}  // namespace
}  // namespace mv::test
