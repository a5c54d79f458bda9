#include "tools/host/host_options.h"

#include <cstdio>
#include <cxxopts.hpp>
#include <thread>

#include "tools/host/slew_plot.h"
#include "tools/host/slew_statistics.h"

namespace mv::host {

namespace {

constexpr const char* kExamples =
    "Examples:\n"
    "  mvhost Morrowvantage.so album/*.wav --report json --report-file album.json\n"
    "      measures every file, as many at once as the machine has cores, prints a\n"
    "      summary of each in the order given and writes one JSON record per file and\n"
    "      channel\n"
    "  mvhost Morrowvantage.so song.wav --fail-above 1990\n"
    "      exits 3 when a channel's largest slew goes over the 1990 typical ceiling\n"
    "  mvhost Morrowvantage.so song.wav --output song-out.flac --render meter.png\n"
    "      writes the audio the plug-in passes (format from the extension) and the\n"
    "      meter's picture after the last block\n"
    "  mvhost Morrowvantage.so --render editor.png --seconds 4\n"
    "      prints what a host sees and paints the editor after 4 s of a test signal\n"
    "Exit codes: 0 done; 1 the plug-in misbehaved; 2 bad arguments, a file that cannot\n"
    "be read, an output that must not or cannot be written (nothing is written then),\n"
    "or a plug-in that cannot be loaded; 3 a channel went over --fail-above.\n";

cxxopts::Options MakeOptions() {
    cxxopts::Options options(
        "mvhost",
        "Loads a VST 2.4 plug-in through its exported entry and calls it as a host does.\n"
        "With audio files, runs each through an instance of its own at the file's sample\n"
        "rate (mono files feed both inputs) and prints per channel the largest\n"
        "sample-to-sample difference, the sample peak, what goes over the meter's two\n"
        "ceilings and the NaN and infinite samples. Without, prints what a host sees of\n"
        "the plug-in and runs a musical test signal.\n");
    options.positional_help("PLUGIN_FILE [AUDIO_FILE...]");
    cxxopts::OptionAdder add = options.add_options();
    add("input",
        "an audio file to run (WAV, FLAC, AIFF, Ogg...; the Windows host reads WAV); may be "
        "repeated",
        cxxopts::value<std::vector<std::string>>(), "IN");
    add("output",
        "with one input: where the audio the plug-in passes is written, in the format its "
        "extension names",
        cxxopts::value<std::string>(), "OUT");
    add("output-dir", "with any number of inputs: writes each one's audio to DIR/<name>",
        cxxopts::value<std::string>(), "DIR");
    add("jobs", "files run at once, each with its own instance (default: the machine's cores)",
        cxxopts::value<int>(), "N");
    add("report", "json or csv: one record per file and channel, to stdout or --report-file",
        cxxopts::value<std::string>(), "FORMAT");
    add("report-file", "where --report goes", cxxopts::value<std::string>(), "PATH");
    add("fail-above",
        "exits 3 when a channel of a file goes over the 1970 (1970/1980) or the 1990 ceiling, "
        "or over a slew VALUE in full scale per sample",
        cxxopts::value<std::string>(), "1970|1990|VALUE");
    add("render",
        "writes the editor painted off screen after the last block (a frame each 1/30 s of "
        "audio on the way); with several inputs PICTURE-<input name>.png",
        cxxopts::value<std::string>(), "PICTURE.png");
    add("plot",
        "writes the slew of the whole file, each pixel column the largest of its time, against "
        "both ceilings; with several inputs PLOT-<input name>.png",
        cxxopts::value<std::string>(), "PLOT.png");
    add("plot-size", "the plot's size in pixels",
        cxxopts::value<std::string>()->default_value("1200x400"), "WIDTHxHEIGHT");
    add("window",
        "test signal only: opens the editor in a window, plays in real time and writes what "
        "the window shows",
        cxxopts::value<std::string>(), "PICTURE.png");
    add("block", "frames per audio block", cxxopts::value<int>()->default_value("512"), "N");
    add("float", "calls the single-precision audio routine for every file");
    add("double",
        "calls the double-precision audio routine for every file (the default for files of "
        "64-bit floats)");
    add("quiet", "no progress line on stderr");
    add("seconds", "test signal only: seconds of signal, at most a day",
        cxxopts::value<double>()->default_value("4"), "N");
    add("plugin", "the plug-in file", cxxopts::value<std::string>());
    add("files", "audio files", cxxopts::value<std::vector<std::string>>());
    add("h,help", "prints this help");
    options.parse_positional({"plugin", "files"});
    return options;
}

std::string ParseFailAbove(const std::string& text, FailAbove& failAbove) {
    failAbove.name = text;
    if (text == "1970" || text == "1980") {
        failAbove.kind = FailAbove::Kind::LowerCeiling;
        return "";
    }
    if (text == "1990") {
        failAbove.kind = FailAbove::Kind::UpperCeiling;
        return "";
    }
    size_t used = 0;
    try {
        failAbove.value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || !(failAbove.value > 0) || failAbove.value > 1e300)
        return "--fail-above takes 1970, 1990 or a slew above 0, not \"" + text + "\"";
    failAbove.kind = FailAbove::Kind::Value;
    return "";
}

std::string ParsePlotSize(const std::string& text, AnalysisOptions& analysis) {
    char rest = 0;
    const int read =
        std::sscanf(text.c_str(), "%dx%d%c", &analysis.plotWidth, &analysis.plotHeight, &rest);
    if (read != 2 || analysis.plotWidth < kSmallestPlotWidth ||
        analysis.plotHeight < kSmallestPlotHeight || analysis.plotWidth > kLargestPlotSide ||
        analysis.plotHeight > kLargestPlotSide)
        return "--plot-size is WIDTHxHEIGHT from " + std::to_string(kSmallestPlotWidth) + "x" +
               std::to_string(kSmallestPlotHeight) + " to " + std::to_string(kLargestPlotSide) +
               "x" + std::to_string(kLargestPlotSide) + ", not \"" + text + "\"";
    return "";
}

std::string Take(const cxxopts::ParseResult& args, const char* name) {
    return args.count(name) ? args[name].as<std::string>() : std::string();
}

std::string ReadFileOptions(const cxxopts::ParseResult& args, HostOptions& options) {
    for (const char* name : {"files", "input"})
        if (args.count(name))
            for (const std::string& file : args[name].as<std::vector<std::string>>())
                options.inputs.push_back(file);
    options.output = Take(args, "output");
    options.plot = Take(args, "plot");
    options.outputFolder = Take(args, "output-dir");
    options.reportFile = Take(args, "report-file");
    const std::string report = Take(args, "report");
    if (report == "json") options.report = ReportFormat::Json;
    if (report == "csv") options.report = ReportFormat::Csv;
    if (!report.empty() && !options.report)
        return "--report is json or csv, not \"" + report + "\"";
    if (!options.reportFile.empty() && !options.report) return "--report-file needs --report";
    const std::string plotSize =
        ParsePlotSize(args["plot-size"].as<std::string>(), options.analysis);
    if (!plotSize.empty()) return plotSize;
    if (args.count("fail-above"))
        return ParseFailAbove(Take(args, "fail-above"), options.failAbove);
    return "";
}

std::string CheckFileOptions(const cxxopts::ParseResult& args, const HostOptions& options) {
    const bool files = !options.inputs.empty();
    if (!files) {
        for (const char* name :
             {"output", "output-dir", "report", "fail-above", "jobs", "float", "double", "plot"})
            if (args.count(name)) return std::string("--") + name + " goes with audio files";
        return "";
    }
    if (args.count("window") || args.count("seconds"))
        return "--window and --seconds are for the test signal, not with audio files";
    if (!options.output.empty() && options.inputs.size() > 1)
        return "--output takes one input; use --output-dir DIR for " +
               std::to_string(options.inputs.size()) + " files";
    if (!options.output.empty() && !options.outputFolder.empty())
        return "--output or --output-dir, not both";
    if (args.count("float") && args.count("double")) return "--float or --double, not both";
    if (options.jobs < 1) return "--jobs must be at least 1";
    return "";
}

std::string ReadOptions(const cxxopts::ParseResult& args, HostOptions& options) {
    if (!args.unmatched().empty()) return "unexpected argument " + args.unmatched().front();
    if (!args.count("plugin")) return "no plug-in file given";
    options.plugin = Take(args, "plugin");
    options.render = Take(args, "render");
    options.window = Take(args, "window");
    if (!options.render.empty() && !options.window.empty()) return "--render or --window, not both";
    options.seconds = args["seconds"].as<double>();
    if (!(options.seconds >= 0 && options.seconds <= kMostSeconds))
        return "--seconds must be from 0 to 86400 (a day)";
    options.analysis.block = args["block"].as<int>();
    if (options.analysis.block < 1 || options.analysis.block > 1 << 20)
        return "--block must be from 1 to 1048576";
    if (args.count("float")) options.analysis.precision = Precision::Single;
    if (args.count("double")) options.analysis.precision = Precision::Double;
    options.quiet = args.count("quiet") > 0;
    options.jobs = args.count("jobs") ? args["jobs"].as<int>()
                                      : static_cast<int>(std::thread::hardware_concurrency());
    if (!args.count("jobs") && options.jobs < 1) options.jobs = 1;
    const std::string problem = ReadFileOptions(args, options);
    return problem.empty() ? CheckFileOptions(args, options) : problem;
}

}  // namespace

double FailAbove::limitAt(double sampleRate) const {
    if (kind == Kind::LowerCeiling) return CeilingsAt(sampleRate).lower;
    if (kind == Kind::UpperCeiling) return CeilingsAt(sampleRate).upper;
    return value;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    cxxopts::Options options = MakeOptions();
    CommandLine result;
    try {
        const cxxopts::ParseResult args = options.parse(static_cast<int>(argv.size()), argv.data());
        if (args.count("help")) {
            result.help = options.help({""}) + "\n" + kExamples;
            return result;
        }
        result.error = ReadOptions(args, result.options);
    } catch (const cxxopts::exceptions::exception& error) {
        result.error = error.what();
    }
    return result;
}

}  // namespace mv::host
