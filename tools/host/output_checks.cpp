#include "tools/host/output_checks.h"

#include <algorithm>
#include <memory>

#include "tools/os/audio_file.h"
#include "tools/os/file_system.h"

namespace mv::host {

namespace {

std::string ExistingProblem(const std::string& path) {
    const PathStatus status = StatusOf(path);
    switch (status.kind) {
        case PathKind::Missing:
            return "";
        case PathKind::RegularFile:
            return status.readOnly ? path + ": the file is read-only; it is not replaced" : "";
        case PathKind::Directory:
            return path + ": is a folder, not a file";
        case PathKind::SymbolicLink:
            return path + ": is a symbolic link; mvhost writes regular files only";
        case PathKind::Other:
            break;
    }
    return path +
           ": is a device, FIFO or socket, not a regular file; mvhost writes regular "
           "files only";
}

// Whether the path is one of the others, by name or as the same file.
bool NamesOneOf(const std::string& path, const std::vector<std::string>& others) {
    for (const std::string& other : others)
        if (path == other || SameFile(path, other)) return true;
    return false;
}

std::string OutputProblem(const std::string& path, const std::vector<std::string>& reads,
                          const std::vector<std::string>& earlierOutputs) {
    std::string problem = ExistingProblem(path);
    if (!problem.empty()) return problem;
    if (!IsWritableFolder(FolderOf(path)))
        return path + ": the folder " + FolderOf(path) + " does not exist or cannot be written";
    if (NamesOneOf(path, reads))
        return path +
               ": is read by this run (an input or the plug-in); mvhost does not "
               "write over what it reads";
    if (NamesOneOf(path, earlierOutputs)) return path + ": named for two outputs of this run";
    return "";
}

std::vector<std::string> OutputsOf(const std::vector<FileJob>& jobs,
                                   const std::vector<std::string>& otherOutputs) {
    std::vector<std::string> outputs;
    for (const FileJob& job : jobs)
        for (const std::string* path : {&job.output, &job.picture, &job.plot})
            if (!path->empty()) outputs.push_back(*path);
    for (const std::string& path : otherOutputs)
        if (!path.empty()) outputs.push_back(path);
    return outputs;
}

// Why the input cannot be read; the length its header declares goes in the
// job. One that can be read only once is opened later, by ReadOnceProblem,
// and here must not be named twice.
std::string ReadProblem(FileJob& job, const std::vector<std::string>& reads) {
    if (!ReadsOnce(job.input)) {
        const std::shared_ptr<AudioFileReader> input = OpenInput(job);
        job.declaredFrames = input->frames();
        return InputProblem(job.input, *input);
    }
    if (std::find(reads.begin(), reads.end(), job.input) != reads.end())
        return job.input + ": named twice; a pipe or FIFO can be read only once";
    return "";
}

// Opens an input that can be read only once and keeps it in the job, for
// the analysis to read on from; why it cannot be read, if it cannot. This
// comes after the other checks, since opening a FIFO waits for its writer.
std::string ReadOnceProblem(FileJob& job) {
    if (!ReadsOnce(job.input)) return "";
    job.openedInput = std::make_shared<AudioFileReader>(job.input);
    job.declaredFrames = job.openedInput->frames();
    return InputProblem(job.input, *job.openedInput);
}

// Why the job's input does not fit its outputs: the audio output's format
// cannot hold it, or the plot has no length to spread it over.
std::string FitProblem(const FileJob& job) {
    if (job.plot.empty() && job.output.empty()) return "";
    const std::shared_ptr<AudioFileReader> input = OpenInput(job);
    if (!job.plot.empty() && input->frames() == AudioFileReader::kUnknownFrames)
        return job.input +
               ": a stream that declares no length; --plot needs one (save the stream to a "
               "file first)";
    if (job.output.empty()) return "";
    const std::string problem = AudioFileWriter::formatProblem(job.output, *input);
    return problem.empty() ? "" : job.output + ": " + problem;
}

}  // namespace

std::string FirstPathProblem(std::vector<FileJob>& jobs,
                             const std::vector<std::string>& otherOutputs,
                             const std::string& plugin) {
    std::vector<std::string> reads = {plugin};
    for (FileJob& job : jobs) {
        const std::string problem = ReadProblem(job, reads);
        if (!problem.empty()) return problem;
        reads.push_back(job.input);
    }
    std::vector<std::string> checked;
    for (const std::string& output : OutputsOf(jobs, otherOutputs)) {
        const std::string problem = OutputProblem(output, reads, checked);
        if (!problem.empty()) return problem;
        checked.push_back(output);
    }
    for (FileJob& job : jobs) {
        std::string problem = ReadOnceProblem(job);
        if (problem.empty()) problem = FitProblem(job);
        if (!problem.empty()) return problem;
    }
    return "";
}

std::string OutputFolderProblem(const std::string& folder) {
    if (IsWritableFolder(folder)) return "";
    return folder + ": not a folder that exists and can be written";
}

}  // namespace mv::host
