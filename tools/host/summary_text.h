// The text summary of one file's run, for a person.
#pragma once

#include <string>

#include "tools/host/file_analysis.h"

namespace mv::host {

// The ranges over a ceiling that the summary lists before it says how many
// more there are.
inline constexpr size_t kRangesListed = 5;

// The summary of a file that ran: the input, the ceilings at its rate, per
// channel the largest slew, the sample peak, what went over each ceiling and
// the samples skipped; then the files written.
std::string SummaryText(const FileAnalysis& analysis);

}  // namespace mv::host
