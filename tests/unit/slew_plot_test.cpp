// The plot of a whole file: the envelope keeps every column's largest slew
// however many frames a column spans, and the picture shows a lone spike
// above the ceilings at its place in the file.
#include "tools/host/slew_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tests/plot_picture.h"
#include "tools/host/slew_statistics.h"

namespace mv::test {
namespace {

using host::SlewEnvelope;

// Slews exact in binary: the differences of these samples lose nothing.
constexpr double kQuiet = 1.0 / 128;
constexpr double kStep = 0.875;

// Samples of a channel into the envelope as mvhost measures them: through
// the channel's statistics, which answer the largest slew of each piece.
template <typename T>
void Measure(SlewEnvelope& envelope, host::ChannelStatistics& statistics, int channel,
             long long firstFrame, const T* samples, std::size_t count) {
    envelope.add(channel, firstFrame, count, [&](std::size_t offset, std::size_t length) {
        return statistics.add(samples + offset, length,
                              firstFrame + static_cast<long long>(offset));
    });
}

host::ChannelStatistics StatisticsAt48k() {
    return host::ChannelStatistics(host::CeilingsAt(48000), 1600);
}

// Feeds a channel frames samples block by block: every slew `quiet` (the
// samples alternate), but for one step up by `step` at frame stepAt (none if
// stepAt is negative). Answers the slew of the step.
double FeedQuietWithStep(SlewEnvelope& envelope, int channel, long long frames,
                         double quiet = kQuiet, long long stepAt = -1, double step = kStep) {
    host::ChannelStatistics statistics = StatisticsAt48k();
    std::vector<double> block(4096);
    double before = 0;
    double stepSlew = 0;
    for (long long first = 0; first < frames; first += static_cast<long long>(block.size())) {
        const auto count = static_cast<std::size_t>(
            std::min<long long>(static_cast<long long>(block.size()), frames - first));
        for (std::size_t i = 0; i < count; ++i) {
            const long long frame = first + static_cast<long long>(i);
            const double sample = (stepAt >= 0 && frame >= stepAt ? step : 0) +
                                  quiet * static_cast<double>((frame + 1) % 2);
            if (frame == stepAt) stepSlew = std::fabs(sample - before);
            block[i] = sample;
            before = sample;
        }
        Measure(envelope, statistics, channel, first, block.data(), count);
    }
    return stepSlew;
}

struct Spread {
    long long frames;
    int columns;
    long long stepAt;
};

// Every frame of both channels quiet but one step on the right: every span
// keeps the quiet level, the step's span alone the step, wherever it lies in
// its span and however many frames a span has.
TEST(SlewEnvelope, KeepsALoneStepInItsColumnAndNoColumnEmpty) {
    const Spread spreads[] = {
        {25'000'000, 1116, 17'654'321},  // a long file: 22,401 frames a column
        {100'003, 97, 5155},             // the first frame of column 5
        {100'003, 97, 5154},             // the last frame of column 4
        {1000, 1116, 999},               // fewer frames than columns: one a column
        {7, 3, 0},
        {1, 1116, 0},
    };
    for (const Spread& spread : spreads) {
        SCOPED_TRACE(spread.stepAt);
        SlewEnvelope envelope(spread.frames, spread.columns);
        FeedQuietWithStep(envelope, 0, spread.frames);
        const double step = FeedQuietWithStep(envelope, 1, spread.frames, kQuiet, spread.stepAt);
        const int columns = envelope.columns();
        EXPECT_EQ(columns, std::min<long long>(spread.frames, spread.columns));
        const int stepColumn = static_cast<int>(spread.stepAt * columns / spread.frames);
        for (int column = 0; column < columns; ++column) {
            ASSERT_EQ(envelope.largest(0, column), kQuiet) << column;
            ASSERT_EQ(envelope.largest(1, column), column == stepColumn ? step : kQuiet) << column;
        }
    }
}

// A file longer than it declared: the frames beyond count in the last column.
TEST(SlewEnvelope, FramesBeyondTheDeclaredLengthCountInTheLastColumn) {
    SlewEnvelope envelope(1000, 10);
    const double step = FeedQuietWithStep(envelope, 0, 1500, kQuiet, 1400);
    for (int column = 0; column < 9; ++column) ASSERT_EQ(envelope.largest(0, column), kQuiet);
    EXPECT_EQ(envelope.largest(0, 9), step);
}

// A channel with every kind of slew: small ones, the first sample against
// 0, a NaN and an infinity (the next sample measured against 0), and the
// largest values of the type either way (a difference too large for it).
template <typename T>
std::vector<T> EveryKindOfSlew() {
    const T huge = std::numeric_limits<T>::max();
    std::vector<T> samples(10'000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<T>(0.1 * std::sin(0.01 * static_cast<double>(i)));
    }
    samples[0] = 0.25;  // the first slew, against 0
    samples[2000] = NAN;
    samples[2001] = 0.75;  // against 0 after the NaN
    samples[5000] = INFINITY;
    samples[5001] = -0.8f;
    samples[8000] = huge;
    samples[8001] = -huge;
    samples[8002] = -huge;  // no slew against the sample before
    return samples;
}

// The meter's slews of the samples, one by one, in double precision: each
// column's largest.
template <typename T>
std::vector<double> MetersSlews(const std::vector<T>& samples, int columns) {
    std::vector<double> largest(static_cast<std::size_t>(columns), SlewEnvelope::kNotMeasured);
    double last = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double slew = std::fabs(samples[i] - last);
        double& column = largest[i * static_cast<std::size_t>(columns) / samples.size()];
        if (std::isfinite(slew)) column = std::max(column, slew);
        last = std::isfinite(samples[i]) ? samples[i] : 0;
    }
    return largest;
}

// Samples block by block, any block size: the spans' largest slews as the
// meter measures them, exactly.
template <typename T>
void ExpectTheMetersSlews() {
    const std::vector<T> samples = EveryKindOfSlew<T>();
    const std::vector<double> expected = MetersSlews(samples, 10);
    EXPECT_EQ(expected[0], 0.25);
    EXPECT_EQ(expected[2], 0.75);
    EXPECT_NEAR(expected[5], 0.8, 1e-7);
    // From the largest value to the largest negative one: a slew of twice
    // the largest value, unless that is too large for a double.
    const double huge = std::numeric_limits<T>::max();
    EXPECT_EQ(expected[8], std::isfinite(2 * huge) ? 2 * huge : huge);
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{7}, std::size_t{512}, samples.size()}) {
        SCOPED_TRACE(block);
        SlewEnvelope envelope(10'000, 10);
        host::ChannelStatistics statistics = StatisticsAt48k();
        for (std::size_t first = 0; first < samples.size(); first += block) {
            const std::size_t count = std::min(block, samples.size() - first);
            Measure(envelope, statistics, 0, static_cast<long long>(first), samples.data() + first,
                    count);
        }
        for (int column = 0; column < 10; ++column) {
            ASSERT_EQ(envelope.largest(0, column), expected[static_cast<std::size_t>(column)])
                << column;
            ASSERT_EQ(envelope.largest(1, column), SlewEnvelope::kNotMeasured) << column;
        }
    }
}

TEST(SlewEnvelope, SamplesOfAnyBlockSizeGiveTheMetersSlews) {
    {
        SCOPED_TRACE("double");
        ExpectTheMetersSlews<double>();
    }
    SCOPED_TRACE("float");
    ExpectTheMetersSlews<float>();
}

// Left quiet below both ceilings, right quiet but for one step: its slew is
// drawn above the upper ceiling, in its place between the lines' ends.
TEST(SlewPlot, DrawsALoneSpikeAboveTheCeilingsWhereItIs) {
    const int width = host::kDefaultPlotWidth;
    const int height = host::kDefaultPlotHeight;
    const long long frames = 10'000'000;
    for (const double spike : {kStep, 3.0}) {
        SCOPED_TRACE(spike);
        SlewEnvelope envelope(frames, host::SlewPlotColumns(width));
        FeedQuietWithStep(envelope, 0, frames);
        FeedQuietWithStep(envelope, 1, frames, kQuiet, 6'000'000, spike);
        std::string error;
        Picture picture(host::SlewPlot(envelope, 48000, width, height).picture(error), width);
        ASSERT_EQ(picture.height(), height) << error;

        ExpectALoneRedSpikeAt(picture, 0.6);
    }
}

// A file cut short: its columns end where its samples do, the rest of the
// time axis stays empty.
TEST(SlewPlot, DrawsNothingWhereNothingWasMeasured) {
    const int width = host::kDefaultPlotWidth;
    const long long frames = 1'000'000;
    SlewEnvelope envelope(frames, host::SlewPlotColumns(width));
    FeedQuietWithStep(envelope, 0, frames * 6 / 10);
    FeedQuietWithStep(envelope, 1, frames * 6 / 10, 0.375);  // between the ceilings at 48 kHz
    std::string error;
    Picture picture(host::SlewPlot(envelope, 48000, width, host::kDefaultPlotHeight).picture(error),
                    width);
    const Ceilings ceilings = picture.ceilings();
    ASSERT_TRUE(ceilings.found) << error;
    int lastRed = -1;  // below the legend, down to the bottom axis and under it
    for (int y = ceilings.upperRow + 1; y < picture.height(); ++y) {
        for (int x = ceilings.left; x <= ceilings.right; ++x) {
            if (picture.redAt(x, y)) lastRed = std::max(lastRed, x);
        }
    }
    EXPECT_NEAR(ceilings.place(lastRed), 0.6, 0.005);
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t BigEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 |
           bytes[at + 3];
}

// The file is a PNG of the size asked for: the header chunk's width and height.
TEST(SlewPlot, WritesAPngOfTheSizeAskedFor) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "slew_plot.png";
    SlewEnvelope envelope(48000 * 200, host::SlewPlotColumns(host::kDefaultPlotWidth));
    FeedQuietWithStep(envelope, 0, 48000, kQuiet, 1000);
    for (const auto& [width, height] :
         {std::pair{host::kDefaultPlotWidth, host::kDefaultPlotHeight}, std::pair{800, 300}}) {
        std::string error;
        ASSERT_TRUE(host::SlewPlot(envelope, 44100, width, height, path.string()).write(error))
            << error;
        const std::vector<unsigned char> png = ReadBytes(path);
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
        EXPECT_EQ(BigEndian(png, 16), static_cast<std::uint32_t>(width));
        EXPECT_EQ(BigEndian(png, 20), static_cast<std::uint32_t>(height));
    }
    std::filesystem::remove(path);
}

TEST(SlewPlot, RefusesWhatItCannotDrawOrWriteAndWritesNothing) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "slew_plot_no.png";
    std::filesystem::remove(path);
    SlewEnvelope envelope(1000, 100);
    struct Case {
        double rate;
        int width, height;
    };
    for (const Case& c :
         {Case{0, 1200, 400}, Case{NAN, 1200, 400}, Case{INFINITY, 1200, 400},
          Case{48000, 399, 400}, Case{48000, 1200, 199}, Case{48000, 1200, 16385}}) {
        std::string error;
        EXPECT_FALSE(
            host::SlewPlot(envelope, c.rate, c.width, c.height, path.string()).write(error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    std::string error;
    const std::filesystem::path noFolder = path.parent_path() / "no-such-folder" / "plot.png";
    EXPECT_FALSE(host::SlewPlot(envelope, 48000, 1200, 400, noFolder.string()).write(error));
    EXPECT_FALSE(error.empty());
    // A plot given up before it was written (a run that failed) takes its
    // temporary file away.
    { host::SlewPlot abandoned(envelope, 48000, 1200, 400, path.string()); }
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        EXPECT_NE(entry.path().filename().string().rfind("slew_plot_no.png", 0), 0u)
            << entry.path();
}

}  // namespace
}  // namespace mv::test
