#include "tools/host/slew_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/gui/bitmap.h"
#include "platform/gui/platform_window.h"
#include "tools/host/png_writer.h"
#include "tools/host/slew_statistics.h"
#include "tools/os/file_system.h"

namespace mv::host {

SlewEnvelope::SlewEnvelope(long long totalFrames, int columns)
    : totalFrames_(std::max(totalFrames, 1LL)),
      columns_(static_cast<int>(std::clamp<long long>(columns, 1, totalFrames_))),
      largest_(2 * static_cast<std::size_t>(columns_), kNotMeasured) {}

long long SlewEnvelope::firstFrameOf(int column) const {
    // The first frame whose column, frame × columns / total rounded down, is
    // column: column × total / columns rounded up, without the product of the
    // two, which a huge total would overflow.
    const long long whole = totalFrames_ / columns_;
    const long long rest = totalFrames_ % columns_;
    return column * whole + (column * rest + columns_ - 1) / columns_;
}

void SlewEnvelope::seek(long long frame) {
    const long long inFile = std::clamp(frame, 0LL, totalFrames_ - 1);
    span_ = static_cast<int>(static_cast<double>(inFile) / static_cast<double>(totalFrames_) *
                             columns_);
    span_ = std::clamp(span_, 0, columns_ - 1);
    // The estimate set right where rounding put it beside its span.
    while (span_ + 1 < columns_ && firstFrameOf(span_ + 1) <= inFile) ++span_;
    while (span_ > 0 && firstFrameOf(span_) > inFile) --span_;
    // The first and last spans reach on to every frame before and after the file.
    spanStart_ = span_ == 0 ? std::numeric_limits<long long>::min() : firstFrameOf(span_);
    const long long end =
        span_ == columns_ - 1 ? std::numeric_limits<long long>::max() : firstFrameOf(span_ + 1);
    spanLength_ =
        static_cast<unsigned long long>(end) - static_cast<unsigned long long>(spanStart_);
}

namespace {

// Margins around the plot's area: tick labels on the left, the title and the
// legend above, the time labels and the axis name below.
constexpr int kLeftMargin = 64;
constexpr int kRightMargin = 18;
constexpr int kTopMargin = 30;
constexpr int kBottomMargin = 38;
constexpr double kFontSize = 12;
constexpr double kTextHeight = 16;

constexpr CColor kGrid{44, 44, 44, 255};
constexpr CColor kAxis{150, 150, 150, 255};
constexpr CColor kText{210, 210, 210, 255};
// The editor's trace colours on its black, left white and right red, the red
// drawn over the white as in the editor: where both reach, it is light red.
constexpr CColor kChannels[2] = {{255, 255, 255, 230}, {255, 0, 0, 170}};

// Where the plot's area lies in the picture, and its scales.
struct Frame {
    double left, top, right, bottom;
    double slewTop;  // the slew at the area's top edge
    double seconds;  // the time at its right edge

    double width() const { return right - left; }
    double yOf(double slew) const { return bottom - (bottom - top) * slew / slewTop; }
    double xOf(double time) const { return left + width() * time / seconds; }
};

// A step of 1, 2 or 5 times a power of ten, at least raw.
double RoundStep(double raw) {
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw) return factor * power;
    }
    return 10 * power;
}

// Digits enough for every multiple of step.
int DecimalsFor(double step) {
    return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

std::string SlewLabel(double value, double step) {
    char text[32];
    if (step >= 1e6 || step < 1e-5) {
        std::snprintf(text, sizeof text, "%.3g", value);
    } else {
        std::snprintf(text, sizeof text, "%.*f", DecimalsFor(step), value);
    }
    return text;
}

// m:ss, with the tenths or finer that step needs; rounded to those digits
// first, so that no label reads 0:60.
std::string TimeLabel(double seconds, double step) {
    const int decimals = DecimalsFor(step);
    const double digits = std::pow(10.0, decimals);
    const double rounded = std::round(seconds * digits) / digits;
    const double minutes = std::floor(rounded / 60);
    const double rest = std::max(0.0, rounded - 60 * minutes);
    char text[64];
    std::snprintf(text, sizeof text, "%.0f:%0*.*f", minutes, decimals > 0 ? 3 + decimals : 2,
                  decimals, rest);
    return text;
}

// The time step whose ticks lie at least 90 pixels apart.
double TimeStep(double seconds, double width) {
    const double least = seconds * 90 / width;
    if (least < 1) return RoundStep(least);
    for (double step : {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600}) {
        if (step >= least) return step;
    }
    return 3600 * RoundStep(least / 3600);
}

// Pixel column p of count takes spans p × spans / count up to the last one
// before the next column's first, and at least one; not measured where none
// of them is.
double ColumnLargest(const SlewEnvelope& envelope, int channel, int p, int count) {
    const long long spans = envelope.columns();
    const long long first = p * spans / count;
    const long long last = std::max(first, ((p + 1) * spans - 1) / count);
    double largest = SlewEnvelope::kNotMeasured;
    for (long long span = first; span <= last; ++span) {
        const double value = envelope.largest(channel, static_cast<int>(span));
        if (std::isfinite(value)) largest = std::max(largest, value);
    }
    return largest;
}

std::vector<double> PixelColumns(const SlewEnvelope& envelope, int channel, int count) {
    std::vector<double> columns(static_cast<std::size_t>(count));
    for (int p = 0; p < count; ++p) {
        columns[static_cast<std::size_t>(p)] = ColumnLargest(envelope, channel, p, count);
    }
    return columns;
}

// Text in a box: left, centred or right of the box, centred vertically.
void Text(CDrawContext& dc, const std::string& text, CRect box, CColor color, std::int32_t align) {
    dc.setFontColor(color);
    dc.drawString(text.c_str(), box, align);
}

void Line(CDrawContext& dc, CPoint from, CPoint to, CColor color) {
    dc.setFrameColor(color);
    dc.moveTo(from);
    dc.lineTo(to);
}

// A line along pixel row y, drawn through the row's centre.
double Row(double y) {
    return std::floor(y) + 0.5;
}

void DrawSlewAxis(CDrawContext& dc, const Frame& frame, double step) {
    for (int tick = 0; tick * step <= frame.slewTop * (1 + 1e-9) && tick <= 50; ++tick) {
        const double y = Row(frame.yOf(tick * step));
        Line(dc, {frame.left, y}, {frame.right, y}, tick == 0 ? kAxis : kGrid);
        Line(dc, {frame.left - 5, y}, {frame.left, y}, kAxis);
        Text(dc, SlewLabel(tick * step, step),
             {0, y - kTextHeight / 2, frame.left - 8, y + kTextHeight / 2}, kText, kRightText);
    }
    Line(dc, {frame.left + 0.5, frame.top}, {frame.left + 0.5, frame.bottom}, kAxis);
}

void DrawTimeAxis(CDrawContext& dc, const Frame& frame, double pictureWidth) {
    const double step = TimeStep(frame.seconds, frame.width());
    for (int tick = 0; tick * step <= frame.seconds * (1 + 1e-9) && tick <= 200; ++tick) {
        const double x = Row(frame.xOf(tick * step));
        Line(dc, {x, frame.top}, {x, frame.bottom}, kGrid);
        Line(dc, {x, frame.bottom}, {x, frame.bottom + 5}, kAxis);
        const double left = std::clamp(x - 50, 0.0, pictureWidth - 100);
        Text(dc, TimeLabel(tick * step, step),
             {left, frame.bottom + 6, left + 100, frame.bottom + 6 + kTextHeight}, kText,
             kCenterText);
    }
}

// The ceiling's line and its name and value just above it, on a dark backing
// so that it stays readable over the columns; the lower ceiling's label at
// the left end, the upper's at the right, so that they never meet.
void DrawCeiling(CDrawContext& dc, const Frame& frame, const char* name, double value,
                 bool atRight) {
    // The editor's olive line and yellow label.
    constexpr CColor kCeiling{127, 127, 0, 242};
    constexpr CColor kCeilingLabel{255, 255, 0, 220};
    constexpr CColor kLabelBacking{0, 0, 0, 170};
    const double y = Row(frame.yOf(value));
    Line(dc, {frame.left, y}, {frame.right, y}, kCeiling);
    char text[96];
    std::snprintf(text, sizeof text, "%s typical ceiling %.5f", name, value);
    const double width = dc.getStringWidth(text) + 8;
    const double left = atRight ? frame.right - width - 2 : frame.left + 3;
    const CRect box{left, y - kTextHeight - 1, left + width, y - 1};
    dc.setFillColor(kLabelBacking);
    dc.drawRect(box, kDrawFilled);
    Text(dc, text, box, kCeilingLabel, kCenterText);
}

// A pixel of row [row, row + 1) under a bar whose top lies at y: how much of
// it the bar covers.
double Coverage(double top, int row) {
    return std::clamp(row + 1 - top, 0.0, 1.0);
}

// Premultiplied 0xAARRGGBB of the right channel's colour over the left's,
// each with its alpha times its coverage.
std::uint32_t BarPixel(double leftCoverage, double rightCoverage) {
    const CColor& under = kChannels[0];
    const CColor& over = kChannels[1];
    const double underAlpha = under.alpha / 255.0 * leftCoverage;
    const double overAlpha = over.alpha / 255.0 * rightCoverage;
    auto byte = [&](double overPart, double underPart) {
        return static_cast<std::uint32_t>(
            std::lround(overPart * overAlpha + underPart * underAlpha * (1 - overAlpha)));
    };
    return byte(255, 255) << 24 | byte(over.red, under.red) << 16 |
           byte(over.green, under.green) << 8 | byte(over.blue, under.blue);
}

// Both channels' column maxima as bars from the bottom, one pixel wide, left
// out where nothing was measured: one picture of the plot's area from the
// highest bar's top row down, drawn at once, where a rectangle for each bar
// cost the drawing ten times as much.
void DrawColumns(CDrawContext& dc, const Frame& frame, const std::vector<double> (&channels)[2]) {
    const int columns = static_cast<int>(channels[0].size());
    const int bottom = static_cast<int>(frame.bottom);
    std::vector<double> tops[2];
    double highest = frame.bottom;
    for (int c = 0; c < 2; ++c) {
        for (const double slew : channels[c]) {
            tops[c].push_back(slew == SlewEnvelope::kNotMeasured
                                  ? frame.bottom
                                  : std::max(frame.yOf(slew), frame.top));
            highest = std::min(highest, tops[c].back());
        }
    }
    const int first = static_cast<int>(std::floor(highest));
    if (columns == 0 || first >= bottom) return;
    PixelImage bars{columns, bottom - first, {}};
    bars.pixels.assign(static_cast<std::size_t>(columns) * bars.height, 0);
    // The pixels that one bar, the other or both cover whole, by whether the
    // left and the right one do.
    const std::uint32_t whole[2][2] = {{0, BarPixel(0, 1)}, {BarPixel(1, 0), BarPixel(1, 1)}};
    for (int x = 0; x < columns; ++x) {
        const double left = tops[0][static_cast<std::size_t>(x)];
        const double right = tops[1][static_cast<std::size_t>(x)];
        const int leftTopRow = static_cast<int>(std::floor(left));
        const int rightTopRow = static_cast<int>(std::floor(right));
        for (int row = std::min(leftTopRow, rightTopRow); row < bottom; ++row) {
            const std::uint32_t pixel = row == leftTopRow || row == rightTopRow
                                            ? BarPixel(Coverage(left, row), Coverage(right, row))
                                            : whole[row >= left][row >= right];
            bars.pixels[static_cast<std::size_t>(row - first) * columns + x] = pixel;
        }
    }
    const CRect place{frame.left, static_cast<double>(first), frame.left + columns,
                      static_cast<double>(bottom)};
    dc.drawBitmap(CBitmap(std::move(bars)), place, {0, 0}, 255);
}

// The titles that may head the plot, longest first: the file's name, if
// given, with what the plot shows.
std::vector<std::string> Titles(const std::string& name, double sampleRate) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "(%.0f Hz)", sampleRate);
    const std::string shows = "slew, full scale per sample: the largest of each pixel column";
    if (name.empty())
        return {shows + " " + rate, "slew, full scale per sample " + std::string(rate)};
    return {name + ": " + shows + " " + rate, name + ": slew " + rate, name};
}

// The legend at the right above the plot, and left of it the longest title
// that fits (the shortest, cut at the legend, where none does).
void DrawTitles(CDrawContext& dc, const Frame& frame, const std::string& name, double sampleRate) {
    const double top = (kTopMargin - kTextHeight) / 2;
    const CRect line{frame.left, top, frame.right, top + kTextHeight};
    constexpr CColor kRightLegend{255, 64, 64, 255};  // lighter, to be read on black
    const char* right = "RIGHT channel = Red";
    const char* left = "LEFT channel = White";
    const double rightWidth = dc.getStringWidth(right);
    const double legendLeft = line.right - rightWidth - 16 - dc.getStringWidth(left);
    Text(dc, right, line, kRightLegend, kRightText);
    Text(dc, left, {line.left, top, line.right - rightWidth - 16, line.bottom}, kChannels[0],
         kRightText);
    const std::vector<std::string> titles = Titles(name, sampleRate);
    const CRect room{line.left, top, legendLeft - 16, line.bottom};
    auto fits = [&](const std::string& title) {
        return dc.getStringWidth(title.c_str()) < room.getWidth();
    };
    const auto title = std::find_if(titles.begin(), titles.end(), fits);
    Text(dc, title == titles.end() ? titles.back() : *title, room, kText, kLeftText);
    const double timeTop = frame.bottom + 6 + kTextHeight;
    Text(dc, "time (m:ss)", {frame.left, timeTop, frame.right, timeTop + kTextHeight}, kText,
         kCenterText);
}

double LargestOf(const std::vector<double>& columns) {
    return std::max(0.0, columns.empty() ? 0 : *std::max_element(columns.begin(), columns.end()));
}

// The plot's area and its time scale, the slew scale not yet set.
Frame AreaFor(int width, int height, long long frames, double sampleRate) {
    return {kLeftMargin,
            kTopMargin,
            static_cast<double>(width - kRightMargin),
            static_cast<double>(height - kBottomMargin),
            0,
            static_cast<double>(frames) / sampleRate};
}

// The slew axis reaches the largest slew and both ceilings with a little
// room above, up to a whole step; answers the step.
double SetSlewScale(Frame& frame, double largest, double sampleRate) {
    const double reach = std::max(largest, CeilingsAt(sampleRate).upper) * 1.04;
    // A tick about every 50 pixels, and at least three.
    double step = RoundStep(reach / std::max(3.0, std::floor((frame.bottom - frame.top) / 50)));
    frame.slewTop = std::ceil(reach / step) * step;
    if (!std::isfinite(frame.slewTop)) {
        frame.slewTop = std::numeric_limits<double>::max();
        step = frame.slewTop / 4;
    }
    return step;
}

std::string SizeProblem(double sampleRate, int width, int height) {
    if (!(sampleRate > 0) || !(CeilingsAt(sampleRate).upper > 0)) {
        return "the sample rate is not a positive number";
    }
    if (width < kSmallestPlotWidth || height < kSmallestPlotHeight || width > kLargestPlotSide ||
        height > kLargestPlotSide) {
        char text[128];
        std::snprintf(text, sizeof text, "a plot is %d x %d to %d x %d pixels, not %d x %d",
                      kSmallestPlotWidth, kSmallestPlotHeight, kLargestPlotSide, kLargestPlotSide,
                      width, height);
        return text;
    }
    return {};
}

// What does not depend on the slews, none of which the rest draws over.
void DrawBackground(CDrawContext& dc, const Frame& frame, int width, int height,
                    const std::string& name, double sampleRate) {
    dc.setFillColor(kBlackCColor);
    dc.drawRect({0, 0, static_cast<double>(width), static_cast<double>(height)}, kDrawFilled);
    CFontDesc font("Arial", kFontSize, kNormalFace);
    dc.setFont(&font);
    DrawTimeAxis(dc, frame, width);
    DrawTitles(dc, frame, name, sampleRate);
}

void DrawSlews(CDrawContext& dc, Frame frame, const SlewEnvelope& envelope, double sampleRate,
               int width) {
    const int count = SlewPlotColumns(width);
    const std::vector<double> channels[2] = {PixelColumns(envelope, 0, count),
                                             PixelColumns(envelope, 1, count)};
    const double step =
        SetSlewScale(frame, std::max(LargestOf(channels[0]), LargestOf(channels[1])), sampleRate);
    CFontDesc font("Arial", kFontSize, kNormalFace);
    dc.setFont(&font);
    DrawSlewAxis(dc, frame, step);
    DrawColumns(dc, frame, channels);
    const Ceilings ceilings = CeilingsAt(sampleRate);
    DrawCeiling(dc, frame, "1970/1980", ceilings.lower, false);
    DrawCeiling(dc, frame, "1990", ceilings.upper, true);
}

// The first drawing of a process sets up what every drawing needs, alone.
std::once_flag firstDrawing;

}  // namespace

int SlewPlotColumns(int width) {
    return std::max(1, width - kLeftMargin - kRightMargin);
}

SlewPlot::SlewPlot(const SlewEnvelope& envelope, double sampleRate, int width, int height,
                   std::string path, std::string name)
    : envelope_(envelope),
      sampleRate_(sampleRate),
      width_(width),
      height_(height),
      path_(std::move(path)),
      name_(std::move(name)),
      problem_(SizeProblem(sampleRate, width, height)) {
    if (!problem_.empty()) return;
    try {
        background_ = std::async(std::launch::async, [this] { drawBackground(); });
    } catch (const std::system_error&) {
        // No thread: picture() draws it.
    }
}

SlewPlot::~SlewPlot() {
    if (background_.valid()) background_.wait();
}

void SlewPlot::drawBackground() {
    auto draw = [this] {
        image_ = platform::CreateImageContext(width_, height_);
        if (!image_) return;
        DrawBackground(image_->context(),
                       AreaFor(width_, height_, envelope_.totalFrames(), sampleRate_), width_,
                       height_, name_, sampleRate_);
    };
    bool drawn = false;
    std::call_once(firstDrawing, [&] {
        draw();
        drawn = true;
    });
    if (!drawn) draw();
    if (!path_.empty()) file_ = std::make_unique<WholeFile>(path_);
}

bool SlewPlot::draw(std::string& error) {
    error = problem_;
    if (!error.empty()) return false;
    if (background_.valid())
        background_.get();
    else
        drawBackground();
    if (!image_) {
        error = "cannot make a picture of that size";
        return false;
    }
    DrawSlews(image_->context(), AreaFor(width_, height_, envelope_.totalFrames(), sampleRate_),
              envelope_, sampleRate_, width_);
    return true;
}

std::vector<unsigned char> SlewPlot::picture(std::string& error) {
    if (!draw(error)) return {};
    return image_->rgba();
}

bool SlewPlot::write(std::string& error) {
    if (!draw(error)) return false;
    if (file_ == nullptr) {
        error = "no path to write to";
        return false;
    }
    // Coded from where the pixels were drawn; a picture that is not opaque
    // (none that is drawn on the black background) from a copy.
    const platform::ImageContext::PixelView pixels = image_->pixels();
    std::string png = OpaquePngBytes(width_, height_, pixels.first, pixels.stride);
    if (png.empty()) png = PngBytes(width_, height_, image_->rgba());
    return std::exchange(file_, nullptr)->commit(png, error);
}

}  // namespace mv::host
