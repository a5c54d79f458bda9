// mvhost's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/host/file_analysis.h"
#include "tools/host/report.h"

namespace mv::host {

// --fail-above: a ceiling at each file's rate, or a slew in full scale per
// sample.
struct FailAbove {
    enum class Kind { None, LowerCeiling, UpperCeiling, Value };
    Kind kind = Kind::None;
    double value = 0;
    std::string name;  // as given

    // The slew above which a file at that rate fails.
    double limitAt(double sampleRate) const;
};

struct HostOptions {
    std::string plugin;
    // The files after the plug-in, then each --input, in the order given.
    std::vector<std::string> inputs;
    std::string output;
    std::string outputFolder;
    std::string render;
    std::string plot;
    std::string window;
    std::string reportFile;
    std::optional<ReportFormat> report;
    FailAbove failAbove;
    int jobs = 1;
    AnalysisOptions analysis;
    bool quiet = false;
    double seconds = 4;
};

struct CommandLine {
    HostOptions options;
    std::string error;  // a usage error, for one line
    std::string help;   // the text --help asks for
};

// The most seconds of test signal a run plays.
inline constexpr double kMostSeconds = 24 * 3600;

// Parses the arguments (UTF-8, the program's name first) and checks how the
// options go together.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace mv::host
