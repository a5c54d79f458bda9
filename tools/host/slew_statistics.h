// Whole-file statistics of one channel as the meter measures it: the slew
// of a sample is its difference to the previous one (the first measured
// against 0); a NaN or infinite sample is skipped and the next one is
// measured against 0 again.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace mv::host {

// The meter's two ceilings at a sample rate, in full scale per sample: the
// display's lines at 230/400 and 385/400 of a graph whose top stands for a
// slew of 44100 / (2 × rate).
struct Ceilings {
    double lower = 0;  // "1970/1980 typical"
    double upper = 0;  // "1990 typical"
};
inline Ceilings CeilingsAt(double sampleRate) {
    const double fullScale = 44100 / (2 * sampleRate);
    return {230.0 / 400 * fullScale, 385.0 / 400 * fullScale};
}

// Frames first to last, both included.
struct FrameRange {
    long long first = 0;
    long long last = 0;
};

// The samples whose slew goes over one ceiling, and where: over-samples
// closer to each other than the merge distance fall into one range.
struct OverCeiling {
    long long samples = 0;
    std::vector<FrameRange> ranges;

    void add(long long frame, double mergeFrames);
};

class ChannelStatistics {
public:
    // Ranges over a ceiling merge when less than mergeFrames apart.
    ChannelStatistics(Ceilings ceilings, double mergeFrames);

    // The channel's next `count` samples, the first of them at `firstFrame`;
    // answers the largest slew among them, kNoSlew when none has one (a
    // caller that drops it costs nothing for it once this is inlined).
    // The ordinary path keeps its state in locals and takes no branch on the
    // data, which a music signal would mispredict at every other sample.
    static constexpr double kNoSlew = -1;
    template <typename T>
    double add(const T* samples, std::size_t count, long long firstFrame) {
        samples_ += static_cast<long long>(count);
        double last = last_, peak = peak_, limit = ordinaryLimit_, top = kNoSlew;
        for (std::size_t i = 0; i < count; ++i) {
            const double sample = samples[i];
            const double slew = std::fabs(sample - last);
            // Finite samples with an ordinary slew take this path only.
            if (slew <= limit) {
                last = sample;
                peak = std::max(peak, std::fabs(sample));
                top = std::max(top, slew);
                continue;
            }
            // The state goes through the members across the call, so that the
            // loop keeps it in registers. A slew that is not a number or
            // infinite is none.
            last_ = last;
            peak_ = peak;
            addsLargest_ = slew <= std::numeric_limits<double>::max() ? std::max(top, slew) : top;
            addUnusual(sample, slew, firstFrame + static_cast<long long>(i));
            last = last_;
            peak = peak_;
            top = addsLargest_;
            limit = ordinaryLimit_;
        }
        last_ = last;
        peak_ = peak;
        return top;
    }

    // The largest slew, 0 with largestFrame() -1 when no sample moved.
    double largest() const { return largest_; }
    long long largestFrame() const { return largestFrame_; }
    // The largest magnitude of a finite sample; -1 when there was none.
    double samplePeak() const { return samples_ > nanSamples_ + infiniteSamples_ ? peak_ : -1; }
    long long nanSamples() const { return nanSamples_; }
    long long infiniteSamples() const { return infiniteSamples_; }
    const Ceilings& ceilings() const { return ceilings_; }
    const OverCeiling& overLower() const { return overLower_; }
    const OverCeiling& overUpper() const { return overUpper_; }

private:
    void addUnusual(double sample, double slew, long long frame);

    Ceilings ceilings_;
    double mergeFrames_;
    double last_ = 0;
    double peak_ = 0;
    double addsLargest_ = 0;  // the largest slew of the add() under way, across its addUnusual()
    long long samples_ = 0;
    double largest_ = 0;
    long long largestFrame_ = -1;
    // Below it a slew changes neither the largest nor a ceiling's count.
    double ordinaryLimit_ = 0;
    long long nanSamples_ = 0;
    long long infiniteSamples_ = 0;
    OverCeiling overLower_;
    OverCeiling overUpper_;
};

}  // namespace mv::host
