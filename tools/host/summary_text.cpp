#include "tools/host/summary_text.h"

#include <cstdio>

#include "tools/host/number_text.h"

namespace mv::host {

namespace {

constexpr const char kIndent[] = "       ";

std::string Percent(double fraction) {
    char text[32];
    const double percent = 100 * fraction;
    std::snprintf(text, sizeof text, percent < 1e6 ? "%.0f%%" : "%.5e%%", percent);
    return text;
}

std::string Plural(long long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string RangeText(const FrameRange& range, double rate) {
    const std::string first = ClockTime(static_cast<double>(range.first) / rate);
    if (range.last == range.first) return first;
    return first + "-" + ClockTime(static_cast<double>(range.last) / rate);
}

std::string OverText(const char* name, const OverCeiling& over, double rate) {
    std::string text = std::string("over the ") + name + ": ";
    if (over.samples == 0) return text + "none";
    text += Plural(over.samples, "sample", "samples") + " in " +
            Plural(static_cast<long long>(over.ranges.size()), "range", "ranges") + " (";
    for (size_t i = 0; i < over.ranges.size() && i < kRangesListed; ++i)
        text += (i > 0 ? ", " : "") + RangeText(over.ranges[i], rate);
    if (over.ranges.size() > kRangesListed)
        text += " and " + std::to_string(over.ranges.size() - kRangesListed) + " more";
    return text + ")";
}

std::string LargestText(const ChannelStatistics& channel, double rate) {
    if (channel.largestFrame() < 0) return "largest slew 0.00000 (no sample moved)";
    const Ceilings& ceilings = channel.ceilings();
    const double largest = channel.largest();
    const char* verdict = largest > ceilings.upper   ? "above both ceilings"
                          : largest > ceilings.lower ? "between the ceilings"
                                                     : "below both ceilings";
    return "largest slew " + FormatNumber(largest) + " at frame " +
           std::to_string(channel.largestFrame()) + " (" +
           ClockTime(static_cast<double>(channel.largestFrame()) / rate) + "), " + verdict + " (" +
           Percent(largest / ceilings.lower) + " of the 1970/1980, " +
           Percent(largest / ceilings.upper) + " of the 1990)";
}

std::string ChannelText(const char* name, const ChannelStatistics& channel, double rate) {
    std::string text =
        std::string(name) + (name[0] == 'l' ? "  " : " ") + LargestText(channel, rate) + "\n";
    const double peak = channel.samplePeak();
    text += kIndent + std::string("sample peak ") +
            (peak < 0 ? std::string("none (no finite sample)") : FormatNumber(peak)) + "; " +
            OverText("1970/1980", channel.overLower(), rate) + "; " +
            OverText("1990", channel.overUpper(), rate) + "\n";
    if (channel.nanSamples() > 0 || channel.infiniteSamples() > 0)
        text += kIndent + Plural(channel.nanSamples(), "NaN sample", "NaN samples") + " and " +
                Plural(channel.infiniteSamples(), "infinite sample", "infinite samples") +
                ", skipped as the meter skips them\n";
    if (channel.largestFrame() == 0)
        text += kIndent + std::string(
                              "the largest slew is at the first sample, measured against 0 as "
                              "the meter does after a resume\n");
    return text;
}

}  // namespace

std::string SummaryText(const FileAnalysis& analysis) {
    const double rate = analysis.sampleRate;
    const Ceilings ceilings = CeilingsAt(rate);
    char line[256];
    std::snprintf(line, sizeof line, ", %d channel%s, %.0f Hz, %lld frames (",
                  analysis.fileChannels, analysis.fileChannels == 1 ? "" : "s", rate,
                  analysis.framesRead);
    std::string text = "input:  " + analysis.job.input + ": " + analysis.format + line +
                       ClockTime(static_cast<double>(analysis.framesRead) / rate) + ")" +
                       (analysis.doublePrecision ? ", in double precision" : "") + "\n";
    std::snprintf(line, sizeof line, "ceilings at %.0f Hz: 1970/1980 typical %s, 1990 typical %s",
                  rate, FormatNumber(ceilings.lower).c_str(), FormatNumber(ceilings.upper).c_str());
    text += std::string(line) + " (full scale 1.0)\n";
    text += ChannelText("left:", analysis.channels[0], rate);
    text += ChannelText("right:", analysis.channels[1], rate);
    text +=
        "output: " + (analysis.job.output.empty() ? "none (no --output)" : analysis.job.output) +
        "\n";
    if (!analysis.job.picture.empty())
        text += "picture: " + analysis.job.picture + " (400 x 400)\n";
    if (!analysis.job.plot.empty()) text += "plot: " + analysis.job.plot + "\n";
    return text;
}

}  // namespace mv::host
