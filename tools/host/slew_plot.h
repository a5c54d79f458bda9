// The plot of a whole file: the largest slew of each channel in every pixel
// column of the file's time, against the display's two ceilings, as a PNG.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace mv::host {

// The largest slew of each of two channels in each of a number of equal
// spans of a file's frames, kept while the file is analysed: the frames of
// a block are cut where spans end, and whoever measures the slews answers
// each piece's largest.
class SlewEnvelope {
public:
    // Spans of totalFrames frames; no more spans than frames. Frames at or
    // beyond totalFrames (a file longer than it declared) count in the last
    // span.
    SlewEnvelope(long long totalFrames, int columns);

    // A channel's (0 left, 1 right) next count frames, the first of them at
    // firstFrame: largestOf(offset, length) answers the largest slew of
    // those frames from offset to offset + length (a negative value when
    // none has one), each piece within one span, which keeps it.
    template <typename LargestOf>
    void add(int channel, long long firstFrame, std::size_t count, LargestOf&& largestOf);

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
    int span_ = 0;
    long long spanStart_ = 0;
    unsigned long long spanLength_ = 0;  // 0 until the first seek
};

template <typename LargestOf>
void SlewEnvelope::add(int channel, long long firstFrame, std::size_t count,
                       LargestOf&& largestOf) {
    for (std::size_t i = 0; i < count;) {
        const long long frame = firstFrame + static_cast<long long>(i);
        const unsigned long long intoSpan =
            static_cast<unsigned long long>(frame) - static_cast<unsigned long long>(spanStart_);
        if (intoSpan >= spanLength_) {
            seek(frame);
            continue;
        }
        const auto length = static_cast<std::size_t>(
            std::min<unsigned long long>(count - i, spanLength_ - intoSpan));
        double& largest = largest_[2 * static_cast<std::size_t>(span_) + channel];
        largest = std::max(largest, static_cast<double>(largestOf(i, length)));
        i += length;
    }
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

// Sets up what drawing a plot needs the first time in a process (the
// system's fonts, the glyphs, the drawing library's own: 10 to 20 ms), so
// that a caller can have it done on another thread while the file is
// analysed; drawing waits for it or does it itself. Any thread, any number
// of times.
void PrepareSlewPlot();
// Whether that is done.
bool SlewPlotPrepared();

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
