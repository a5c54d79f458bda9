// The plot of a whole file: the largest slew of each channel in every pixel
// column of the file's time, against the display's two ceilings, as a PNG.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mv::host {

// The largest slew of each of two channels in each of a number of equal
// spans of a file's frames. add() is called for every frame of both
// channels while a file is analysed, so it is one compare in the usual case
// of frames in order; a frame outside the current span looks its span up.
class SlewEnvelope {
public:
    // Spans of totalFrames frames; no more spans than frames. Frames at or
    // beyond totalFrames count in the last span, frames below 0 in the first.
    SlewEnvelope(long long totalFrames, int columns);

    // channel 0 (left) or 1 (right); a finite slew.
    void add(int channel, long long frame, double slew) {
        if (static_cast<unsigned long long>(frame) - static_cast<unsigned long long>(spanStart_) >=
            spanLength_) {
            seek(frame);
        }
        double& largest = largest_[2 * static_cast<std::size_t>(span_) + channel];
        largest = slew > largest ? slew : largest;
    }

    long long totalFrames() const { return totalFrames_; }
    int columns() const { return columns_; }
    // The largest slew of the span, 0 where nothing was added.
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
// the ceilings drawn and labelled, and a time axis in m:ss. Straight RGBA
// bytes, top row first; empty, with the reason in error, for a size outside
// the limits above or a sample rate that is not a positive number.
std::vector<unsigned char> DrawSlewPlot(const SlewEnvelope& envelope, double sampleRate, int width,
                                        int height, std::string& error);

// The same picture written to a PNG file at path; false with the reason in
// error when it cannot be drawn or written.
bool WriteSlewPlot(const std::string& path, const SlewEnvelope& envelope, double sampleRate,
                   int width, int height, std::string& error);

}  // namespace mv::host
