// The plot of a whole file: the largest slew of each channel in every pixel
// column of the file's time, against the display's two ceilings, as a PNG.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace mv::host {

// The largest slew of each of two channels in each of a number of equal
// spans of a file's frames, taken from the samples block by block while the
// file is analysed: the samples of a block within one span in one pass with
// no branch on the data, a block across spans in a pass for each.
class SlewEnvelope {
public:
    // Spans of totalFrames frames; no more spans than frames. Frames at or
    // beyond totalFrames (a file longer than it declared) count in the last
    // span.
    SlewEnvelope(long long totalFrames, int columns);

    // A channel's (0 left, 1 right) next samples, the first of them at
    // firstFrame, each slew measured as the meter does: against the sample
    // before (the file's first against 0); a sample that is not finite gives
    // no slew and the next one is measured against 0, and a difference too
    // large for a double gives no slew.
    template <typename T>
    void addSamples(int channel, long long firstFrame, const T* samples, std::size_t count);

    long long totalFrames() const { return totalFrames_; }
    int columns() const { return columns_; }
    // The largest slew of the span; kNotMeasured where nothing was added (the
    // end of a file that was cut short, or an empty one).
    static constexpr double kNotMeasured = -1;
    double largest(int channel, int column) const {
        return largest_[2 * static_cast<std::size_t>(column) + channel];
    }

private:
    void seek(long long frame);
    long long firstFrameOf(int column) const;

    long long totalFrames_;
    int columns_;
    std::vector<double> largest_;  // left and right of span 0, then span 1, ...
    double last_[2] = {0, 0};      // each channel's sample before the next addSamples
    int span_ = 0;
    long long spanStart_ = 0;
    unsigned long long spanLength_ = 0;  // 0 until the first seek
};

namespace slew_envelope_detail {

// The largest of top and the slews of count samples against the one before
// each (last before the first), if every slew is a finite number: in four
// independent lanes, with no branch on the data, since music's slews rise and
// fall at random. A sum of the slews finds a NaN or an infinity among them;
// then the caller measures the samples one by one.
template <typename T>
bool LargestOfFiniteSlews(const T* samples, std::size_t count, double last, double& top) {
    // The lanes as variables of their own, which the compiler keeps in
    // registers at every optimisation level.
    double top0 = top, top1 = top, top2 = top, top3 = top;
    double sum0 = 0, sum1 = 0, sum2 = 0, sum3 = 0;
    double before = last;
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const double a = samples[i], b = samples[i + 1], c = samples[i + 2], d = samples[i + 3];
        const double slew0 = std::fabs(a - before), slew1 = std::fabs(b - a),
                     slew2 = std::fabs(c - b), slew3 = std::fabs(d - c);
        top0 = std::max(top0, slew0);
        top1 = std::max(top1, slew1);
        top2 = std::max(top2, slew2);
        top3 = std::max(top3, slew3);
        sum0 += slew0;
        sum1 += slew1;
        sum2 += slew2;
        sum3 += slew3;
        before = d;
    }
    for (; i < count; ++i) {
        const double slew = std::fabs(samples[i] - before);
        top0 = std::max(top0, slew);
        sum0 += slew;
        before = samples[i];
    }
    // A sum of finite slews that overflows only sends the samples the long way.
    if (!std::isfinite((sum0 + sum1) + (sum2 + sum3))) return false;
    top = std::max(std::max(top0, top1), std::max(top2, top3));
    return true;
}

// Four floats in one register (GCC's and Clang's vector types, which SSE2 and
// NEON both hold), and the masks their comparisons give.
using FloatLanes = float __attribute__((vector_size(16)));
using MaskLanes = std::int32_t __attribute__((vector_size(16)));

// The same bits as another type of their size.
template <typename To, typename From>
To SameBits(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// Samples of 32-bit floats, the usual case: four slews at a time, each the
// difference of two floats in single precision (a picture shows no
// difference from the meter's double one). A NaN or an infinity among the
// slews, or a difference too large for a float, sends the samples the long
// way.
inline bool LargestOfFiniteSlews(const float* samples, std::size_t count, double last,
                                 double& top) {
    const double first = count > 0 ? std::fabs(samples[0] - last) : 0;
    if (count < 9 || !(first <= std::numeric_limits<double>::max())) {
        return LargestOfFiniteSlews<float>(samples, count, last, top);
    }
    const MaskLanes magnitude = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    const float big = std::numeric_limits<float>::max();
    const FloatLanes finite = {big, big, big, big};
    auto slewsAt = [&](std::size_t i) {
        FloatLanes before, after;
        std::memcpy(&before, samples + i - 1, sizeof before);
        std::memcpy(&after, samples + i, sizeof after);
        return SameBits<FloatLanes>(SameBits<MaskLanes>(after - before) & magnitude);
    };
    // Two sets of lanes, eight samples a turn, so that each larger-of waits
    // on the one two steps back.
    FloatLanes largest[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    MaskLanes unusual = {0, 0, 0, 0};
    std::size_t i = 1;
    for (; i + 8 <= count; i += 8) {
        const FloatLanes first4 = slewsAt(i), next4 = slewsAt(i + 4);
        largest[0] = first4 > largest[0] ? first4 : largest[0];
        largest[1] = next4 > largest[1] ? next4 : largest[1];
        unusual |= ~(first4 <= finite) | ~(next4 <= finite);
    }
    double result = std::max(top, first);
    for (int lane = 0; lane < 4; ++lane) {
        if (unusual[lane] != 0) return false;
        result = std::max(
            {result, static_cast<double>(largest[0][lane]), static_cast<double>(largest[1][lane])});
    }
    // The last few samples, one by one.
    if (!LargestOfFiniteSlews<float>(samples + i, count - i, samples[i - 1], result)) return false;
    top = result;
    return true;
}

}  // namespace slew_envelope_detail

template <typename T>
void SlewEnvelope::addSamples(int channel, long long firstFrame, const T* samples,
                              std::size_t count) {
    double last = last_[channel];
    for (std::size_t i = 0; i < count;) {
        const long long frame = firstFrame + static_cast<long long>(i);
        const unsigned long long intoSpan =
            static_cast<unsigned long long>(frame) - static_cast<unsigned long long>(spanStart_);
        if (intoSpan >= spanLength_) {
            seek(frame);
            continue;
        }
        const std::size_t end = i + static_cast<std::size_t>(std::min<unsigned long long>(
                                        count - i, spanLength_ - intoSpan));
        double& largest = largest_[2 * static_cast<std::size_t>(span_) + channel];
        if (slew_envelope_detail::LargestOfFiniteSlews(samples + i, end - i, last, largest)) {
            last = samples[end - 1];
            i = end;
            continue;
        }
        for (; i < end; ++i) {
            const double sample = samples[i];
            const double slew = std::fabs(sample - last);
            if (slew <= std::numeric_limits<double>::max()) {
                largest = std::max(largest, slew);
                last = sample;
            } else {
                last = std::isfinite(sample) ? sample : 0;
            }
        }
    }
    last_[channel] = last;
}

// The picture's size when none is asked for.
inline constexpr int kDefaultPlotWidth = 1200;
inline constexpr int kDefaultPlotHeight = 400;
// The smallest and largest size that leaves room for the axes and labels.
inline constexpr int kSmallestPlotWidth = 400;
inline constexpr int kSmallestPlotHeight = 200;
inline constexpr int kLargestPlotSide = 16384;

// The pixel columns of the plot's area in a picture of that width: an
// envelope with this many columns is drawn one span per pixel.
int SlewPlotColumns(int width);

// The envelope drawn at a picture of width × height: left white and right
// red, each pixel column the largest slew of the spans under it, on a slew
// axis that reaches the largest slew and both ceilings at sampleRate, with
// the ceilings drawn and labelled, and a time axis in m:ss, under a title
// that names the file if name is not empty. Straight RGBA bytes, top row
// first; empty, with the reason in error, for a size outside the limits
// above or a sample rate that is not a positive number.
std::vector<unsigned char> DrawSlewPlot(const SlewEnvelope& envelope, double sampleRate, int width,
                                        int height, std::string& error,
                                        const std::string& name = {});

// The same picture written to a PNG file at path; false with the reason in
// error when it cannot be drawn or written.
bool WriteSlewPlot(const std::string& path, const SlewEnvelope& envelope, double sampleRate,
                   int width, int height, std::string& error, const std::string& name = {});

}  // namespace mv::host
