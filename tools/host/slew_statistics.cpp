#include "tools/host/slew_statistics.h"

#include <algorithm>
#include <cmath>

namespace mv::host {

void OverCeiling::add(long long frame, double mergeFrames) {
    ++samples;
    if (!ranges.empty() && static_cast<double>(frame - ranges.back().last) < mergeFrames)
        ranges.back().last = frame;
    else
        ranges.push_back({frame, frame});
}

ChannelStatistics::ChannelStatistics(Ceilings ceilings, double mergeFrames)
    : ceilings_(ceilings), mergeFrames_(mergeFrames) {}

void ChannelStatistics::addUnusual(double sample, double slew, long long frame) {
    if (std::isnan(sample) || std::isinf(sample)) {
        ++(std::isnan(sample) ? nanSamples_ : infiniteSamples_);
        last_ = 0;
        return;
    }
    last_ = sample;
    peak_ = std::max(peak_, std::fabs(sample));
    // A difference too large for a double counts as no slew, as in the meter.
    if (std::isinf(slew)) return;
    if (slew > largest_) {
        largest_ = slew;
        largestFrame_ = frame;
    }
    if (slew > ceilings_.lower) overLower_.add(frame, mergeFrames_);
    if (slew > ceilings_.upper) overUpper_.add(frame, mergeFrames_);
    ordinaryLimit_ = std::min(largest_, ceilings_.lower);
}

}  // namespace mv::host
