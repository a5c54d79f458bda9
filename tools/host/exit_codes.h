// mvhost's exit codes.
#pragma once

namespace mv::host {

inline constexpr int kDoneExit = 0;
// The plug-in did not do what a host asked of it.
inline constexpr int kPluginFailedExit = 1;
// Bad arguments, a file that cannot be read, an output that must not or
// cannot be written, or a plug-in that cannot be loaded.
inline constexpr int kBadInputExit = 2;
// A channel went over the --fail-above ceiling.
inline constexpr int kOverCeilingExit = 3;

}  // namespace mv::host
