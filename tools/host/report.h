// The reports for scripts: one record per file and channel (one per file
// that failed), as JSON or CSV, with a schema version.
#pragma once

#include <string>
#include <vector>

#include "tools/host/file_analysis.h"

namespace mv::host {

// Raised whenever a field changes its name or meaning, or one is removed.
inline constexpr int kReportSchemaVersion = 1;

enum class ReportFormat { Json, Csv };

std::string Report(const std::vector<FileAnalysis>& analyses, ReportFormat format);

}  // namespace mv::host
