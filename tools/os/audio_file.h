// Audio files for mvhost: a reader, and a writer that makes a file in the
// reader's format. Samples are interleaved, full scale ±1.0.
//
// Linux reads and writes through libsndfile (WAV, FLAC, AIFF, Ogg and the
// rest it knows); Windows reads and writes WAV through the system's RIFF
// functions (mmio). Neither parses a file by hand. Paths are UTF-8.
#pragma once

#include <memory>
#include <string>

namespace mv::host {

class AudioFileReader {
public:
    // Opens the file at once; check ok() and error().
    explicit AudioFileReader(const std::string& path);
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    bool ok() const;
    // Why the file could not be opened or read.
    const std::string& error() const;

    int channels() const;
    double sampleRate() const;
    // The frames the file's header declares; a file cut short holds fewer.
    // kUnknownFrames for a stream whose header leaves its length open.
    long long frames() const;
    static constexpr long long kUnknownFrames = -1;
    // Whether the samples are 64-bit floating point.
    bool holdsDoubles() const;
    // The container and sample format, for a person ("WAV, 16-bit PCM").
    std::string formatName() const;

    // Reads up to `frames` frames into `interleaved`; answers the frames read,
    // 0 at the end of the file, -1 after a read error (see error()).
    long read(float* interleaved, long frames);
    long read(double* interleaved, long frames);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    friend class AudioFileWriter;
};

// Writes to a temporary file beside the target and puts it in the target's
// place only in commit(), so a run that stops early, or is interrupted,
// leaves no output file.
class AudioFileWriter {
public:
    // Why a file at `path` cannot be written with `like`'s samples (its
    // extension names no format this system writes them in); empty if it can.
    static std::string formatProblem(const std::string& path, const AudioFileReader& like);

    // A file in the format the path's extension names (the input's own when
    // it names the input's container), at `like`'s rate and channel count;
    // check ok() and error().
    AudioFileWriter(const std::string& path, const AudioFileReader& like);
    ~AudioFileWriter();  // removes the temporary file unless committed
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    bool ok() const;
    const std::string& error() const;

    bool write(const float* interleaved, long frames);
    bool write(const double* interleaved, long frames);

    // Completes the file and renames it to the target; false (and error())
    // when that fails, the temporary file then removed.
    bool commit();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace mv::host
