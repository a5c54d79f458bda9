// mvhost's file mode: an audio file through the plug-in, as a host plays it.
#pragma once

#include <string>

#include "tools/host/test_host.h"

namespace mv::host {

struct FileRunOptions {
    std::string input;
    std::string output;
    std::string picture;  // empty: no picture
    int block = 512;
    bool doublePrecision = false;
    bool quiet = false;  // no progress line
};

// The exit codes of a run that failed on its input or output, and of one
// whose plug-in did not do what a host asked of it.
inline constexpr int kBadInputExit = 2;
inline constexpr int kPluginFailedExit = 1;

// Runs the file through the instantiated, not yet opened plug-in at the
// file's sample rate: open, rate, block size, resume, the audio routine block
// by block, suspend. Writes the output in the input's format, the picture of
// the editor after the last block if asked (painted once per 1/30 s of audio
// on the way, as the editor would have been), and prints the summary.
// Answers the exit code: 0, or kBadInputExit or kPluginFailedExit with one
// line on stderr and no output file.
int RunFile(TestHost& host, const FileRunOptions& options);

}  // namespace mv::host
