// One audio file through its own instance of the plug-in, as a host plays
// it, with the whole file's statistics per channel: the unit of work of an
// mvhost run, which runs as many of them at once as it has jobs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/host/plugin_binary.h"
#include "tools/host/slew_statistics.h"

namespace mv::host {

class AudioFileReader;

enum class Precision { FollowTheFile, Single, Double };

struct AnalysisOptions {
    int block = 512;
    // Files of 64-bit floats run through processDoubleReplacing unless forced.
    Precision precision = Precision::FollowTheFile;
    bool progress = false;  // a progress line on stderr
    int plotWidth = 1200;
    int plotHeight = 400;
};

// The paths of one file's run; an empty output path means none is written.
struct FileJob {
    std::string input;
    std::string output;
    std::string picture;  // the editor painted after the last block
    std::string plot;     // the slew over the whole file
    // The input as the checks opened it when it can be read only once (a
    // pipe, a FIFO, standard input): the analysis reads on from there.
    std::shared_ptr<AudioFileReader> openedInput;
    // The frames the input's header declares, as the checks read them (0
    // when they did not): a batch starts its longest files first.
    long long declaredFrames = 0;
};

struct FileAnalysis {
    FileJob job;
    int exitCode = 0;
    std::string error;    // with a non-zero exit code: "PATH: why"
    std::string warning;  // when the file was read but not whole
    std::string format;
    int fileChannels = 0;
    double sampleRate = 0;
    long long declaredFrames = 0;
    long long framesRead = 0;
    bool doublePrecision = false;
    std::vector<ChannelStatistics> channels;  // the plug-in's left and right inputs
};

// The job's input: the one the checks opened, else the file opened anew.
std::shared_ptr<AudioFileReader> OpenInput(const FileJob& job);

// Why the opened input cannot be run (it cannot be read or its channels do
// not fit the plug-in), or empty: checked for every file before any audio
// runs.
std::string InputProblem(const std::string& path, const AudioFileReader& input);

// Opens, plays, closes an instance of the loaded plug-in (entry `entryName`)
// at the file's rate: open, rate, block size, resume, the audio routine block
// by block, suspend. Writes the output, the picture and the plot when asked; on any
// failure, the exit code and one line in `error`, and no file written.
FileAnalysis AnalyseFile(PluginBinary& binary, const char* entryName, const FileJob& job,
                         const AnalysisOptions& options);

}  // namespace mv::host
