// mvhost with audio files: the paths checked, the files run, their
// summaries, the report and the exit code.
#pragma once

#include "tools/host/host_options.h"
#include "tools/host/plugin_binary.h"

namespace mv::host {

// Runs every input of the options through the loaded plug-in and answers the
// exit code (tools/host/exit_codes.h).
int RunFiles(PluginBinary& binary, const char* entryName, const HostOptions& options);

// The path of a picture for one of several inputs: "meter.png" for "a.wav"
// is "meter-a.png".
std::string PerInputPath(const std::string& path, const std::string& input);

}  // namespace mv::host
