// The checks an mvhost run makes of every path it was given before any audio
// is processed, so that a run that cannot finish touches nothing.
#pragma once

#include <string>
#include <vector>

#include "tools/host/file_analysis.h"

namespace mv::host {

// The first reason found why the run must not start, as the text of its
// error line ("PATH: why"); empty when every input can be read and every
// output (each job's audio and picture, and `otherOutputs`) may be written:
// its folder exists, and what is at the path now, if anything, is a regular
// file that is writable, neither an input nor the plug-in file, and not
// named for another output. An input that can be read only once is opened
// here alone, after the other checks (opening a FIFO waits for its writer),
// and stays open in its job for the analysis; it may be named once only.
std::string FirstPathProblem(std::vector<FileJob>& jobs,
                             const std::vector<std::string>& otherOutputs,
                             const std::string& plugin);

// Why a folder given for outputs cannot take them; empty if it can.
std::string OutputFolderProblem(const std::string& folder);

}  // namespace mv::host
