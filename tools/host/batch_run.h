// Many files a run: each file is a job with an instance of the plug-in of
// its own, run on a number of threads at once; results come back in the
// order the files were given.
#pragma once

#include <functional>
#include <vector>

#include "tools/host/file_analysis.h"

namespace mv::host {

// Runs every job on up to `threads` threads, the longest first (by their
// declaredFrames), and calls `finished` on the calling thread for each file
// in input order, as soon as it and every file before it are done. Answers
// all results, in input order.
std::vector<FileAnalysis> RunBatch(PluginBinary& binary, const char* entryName,
                                   const std::vector<FileJob>& jobs, int threads,
                                   const AnalysisOptions& options,
                                   const std::function<void(const FileAnalysis&)>& finished);

}  // namespace mv::host
