// The plot of a whole file: the largest slew of each channel in every pixel
// column of the file's time, against the display's two ceilings, as a PNG.
#pragma once

#include <algorithm>
#include <cstddef>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ImageContext;
}

namespace mv::host {

class WholeFile;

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

// A plot of an envelope, drawn in two goes: what does not depend on the
// slews (the background, the time axis, the titles) at once, on a thread of
// its own where one can be had, while the envelope is filled, and there too
// the temporary file that write() fills; the rest once it is complete. The
// first part of the first plot of a process also sets up what drawing needs
// the first time (the system's fonts, the glyphs, the drawing library's
// own: 10 to 20 ms).
//
// The picture: left white and right red, each pixel column the largest slew
// of the spans under it, on a slew axis that reaches the largest slew and
// both ceilings at sampleRate, with the ceilings drawn and labelled, and a
// time axis in m:ss, under a title that names the file if name is not empty.
class SlewPlot {
public:
    // Only the envelope's length is read until picture() or write(); it
    // must outlive the plot. write() puts the PNG at path; with none, only
    // picture() is asked for.
    SlewPlot(const SlewEnvelope& envelope, double sampleRate, int width, int height,
             std::string path = {}, std::string name = {});
    ~SlewPlot();
    SlewPlot(const SlewPlot&) = delete;
    SlewPlot& operator=(const SlewPlot&) = delete;

    // The picture of the complete envelope, once: straight RGBA bytes, top
    // row first; empty, with the reason in error, for a size outside the
    // limits above or a sample rate that is not a positive number.
    std::vector<unsigned char> picture(std::string& error);
    // The picture written to a PNG file at the path, once; false with the
    // reason in error when it cannot be drawn or written.
    bool write(std::string& error);

private:
    void drawBackground();
    // The whole picture drawn; false with the reason in error when it cannot be.
    bool draw(std::string& error);

    const SlewEnvelope& envelope_;
    double sampleRate_;
    int width_;
    int height_;
    std::string path_;
    std::string name_;
    std::string problem_;  // why it cannot be drawn, if it cannot
    std::unique_ptr<platform::ImageContext> image_;
    std::unique_ptr<WholeFile> file_;  // where write() puts them
    std::future<void> background_;     // drawing image_'s first part
};

}  // namespace mv::host
