#include "tools/host/file_mode.h"

#include <cstdio>

#include "tools/host/batch_run.h"
#include "tools/host/exit_codes.h"
#include "tools/host/output_checks.h"
#include "tools/host/summary_text.h"
#include "tools/os/dynamic_library.h"
#include "tools/os/file_system.h"
#include "tools/os/interrupt_cleanup.h"
#include "tools/os/terminal.h"

namespace mv::host {

namespace {

int Fail(const std::string& line, int exitCode = kBadInputExit) {
    std::fprintf(stderr, "mvhost: %s\n", line.c_str());
    return exitCode;
}

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/' || folder.back() == PathSeparator())
        return folder + name;
    return folder + PathSeparator() + name;
}

std::vector<FileJob> JobsOf(const HostOptions& options) {
    std::vector<FileJob> jobs;
    const bool several = options.inputs.size() > 1;
    for (const std::string& input : options.inputs) {
        FileJob job;
        job.input = input;
        job.output = options.output;
        if (!options.outputFolder.empty()) job.output = Joined(options.outputFolder, NameOf(input));
        if (!options.render.empty())
            job.picture = several ? PerInputPath(options.render, input) : options.render;
        if (!options.plot.empty())
            job.plot = several ? PerInputPath(options.plot, input) : options.plot;
        jobs.push_back(job);
    }
    return jobs;
}

bool Over(const FileAnalysis& analysis, const FailAbove& failAbove) {
    if (failAbove.kind == FailAbove::Kind::None || analysis.exitCode != 0) return false;
    const double limit = failAbove.limitAt(analysis.sampleRate);
    for (const ChannelStatistics& channel : analysis.channels)
        if (channel.largest() > limit) return true;
    return false;
}

// The run's exit code: a failure's own (the first in input order) before 3.
int ExitCodeOf(const std::vector<FileAnalysis>& analyses, const FailAbove& failAbove) {
    size_t over = 0;
    for (const FileAnalysis& analysis : analyses) {
        if (analysis.exitCode != 0) return analysis.exitCode;
        if (Over(analysis, failAbove)) ++over;
    }
    if (over == 0) return kDoneExit;
    std::fprintf(stderr, "mvhost: %zu of %zu file%s over --fail-above %s\n", over, analyses.size(),
                 analyses.size() == 1 ? "" : "s", failAbove.name.c_str());
    return kOverCeilingExit;
}

bool WriteReport(const std::vector<FileAnalysis>& analyses, const HostOptions& options) {
    const std::string report = Report(analyses, *options.report);
    if (options.reportFile.empty()) {
        std::fwrite(report.data(), 1, report.size(), stdout);
        return true;
    }
    std::string error;
    if (WriteWholeFile(options.reportFile, report, error)) return true;
    Fail(options.reportFile + ": cannot write: " + error);
    return false;
}

}  // namespace

std::string PerInputPath(const std::string& path, const std::string& input) {
    std::string name = NameOf(input);
    name = name.substr(0, name.rfind('.'));
    const std::string folder = path.substr(0, path.size() - NameOf(path).size());
    std::string stem = NameOf(path);
    const size_t dot = stem.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : stem.substr(dot);
    stem = stem.substr(0, dot);
    return folder + stem + "-" + name + extension;
}

int RunFiles(PluginBinary& binary, const char* entryName, const HostOptions& options) {
    if (!options.outputFolder.empty()) {
        const std::string problem = OutputFolderProblem(options.outputFolder);
        if (!problem.empty()) return Fail(problem);
    }
    std::vector<FileJob> jobs = JobsOf(options);
    const std::string problem = FirstPathProblem(jobs, {options.reportFile}, binary.path());
    if (!problem.empty()) return Fail(problem);

    RemoveFilesOnInterrupt();
    AnalysisOptions analysis = options.analysis;
    analysis.progress =
        !options.quiet && StderrIsTerminal() && (options.jobs == 1 || jobs.size() == 1);
    const bool summaries = !options.report || !options.reportFile.empty();
    size_t printed = 0;
    const std::vector<FileAnalysis> analyses =
        RunBatch(binary, entryName, jobs, options.jobs, analysis, [&](const FileAnalysis& done) {
            if (!done.warning.empty())
                std::fprintf(stderr, "mvhost: %s: warning: %s\n", done.job.input.c_str(),
                             done.warning.c_str());
            if (done.exitCode != 0) std::fprintf(stderr, "mvhost: %s\n", done.error.c_str());
            if (summaries && done.exitCode == 0)
                std::printf("%s%s", printed++ > 0 ? "\n" : "", SummaryText(done).c_str());
            std::fflush(stdout);
        });
    if (options.report && !WriteReport(analyses, options)) return kBadInputExit;
    return ExitCodeOf(analyses, options.failAbove);
}

}  // namespace mv::host
