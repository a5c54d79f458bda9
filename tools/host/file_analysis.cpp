#include "tools/host/file_analysis.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/host/exit_codes.h"
#include "tools/host/png_writer.h"
#include "tools/host/progress_line.h"
#include "tools/host/slew_plot.h"
#include "tools/host/test_host.h"
#include "tools/os/audio_file.h"
#include "tools/os/file_system.h"

namespace mv::host {

namespace {

// The editor's frames a second, which the picture's history follows.
constexpr double kFramesPerSecond = 30;
constexpr int kEditorSize = 400;

// A host makes, starts, stops and paints its instances on its one main
// thread and runs their audio on others: the jobs take turns at the first,
// as the plug-in's state shared by its instances expects, while their audio
// runs at once.
//
// Most turns take tens of microseconds, so a job waiting for one keeps its
// processor and asks again for a while before it sleeps: a thread woken
// from a lock is often put on the processor of the job that let it go,
// where one of the two then waits milliseconds to run. A longer wait (for
// the paints of --render, 100-200 us each) sleeps, not to burn a processor.
class TurnLock {
public:
    void lock() {
        const auto giveUp = std::chrono::steady_clock::now() + kAskingFor;
        while (!turn_.try_lock()) {
            if (std::chrono::steady_clock::now() >= giveUp) {
                turn_.lock();
                return;
            }
            std::this_thread::yield();
        }
    }
    void unlock() { turn_.unlock(); }

private:
    static constexpr std::chrono::microseconds kAskingFor{100};
    std::mutex turn_;
};

TurnLock& MainThreadTurn() {
    static TurnLock turn;
    return turn;
}

void PaintEditor(TestHost& host, std::vector<unsigned char>& pixels) {
    const std::lock_guard<TurnLock> turn(MainThreadTurn());
    host.renderEditor(pixels, kEditorSize, kEditorSize);
}

// The first frame of editor frame `index`: editor frames start at whole
// audio frames, whatever the block size.
long long EditorFrameStart(long long index, double sampleRate) {
    return static_cast<long long>(
        std::floor(static_cast<double>(index) * sampleRate / kFramesPerSecond));
}

// Frames read or written in one call: a block of a few hundred frames
// would cost a system call of its own.
constexpr long kChunkFrames = 16384;

// The file read a chunk at a time and handed out in blocks of any size: a
// block that runs past the chunk's end moves the rest of the chunk to its
// front and has the chunk filled again, so that blocks are cut the same
// whatever the chunk.
template <typename T>
class ReadAhead {
public:
    ReadAhead(AudioFileReader& input, long largestBlock)
        : input_(input),
          channels_(input.channels()),
          capacity_(std::max(kChunkFrames, largestBlock)),
          samples_(static_cast<size_t>(capacity_) * static_cast<size_t>(channels_)) {}

    // Up to `frames` interleaved frames at `block`, fewer only at the end of
    // the file; answers their count, 0 at the end, -1 once the frames read
    // before a read error are taken.
    long take(long frames, const T*& block) {
        if (end_ - next_ < frames && !atEnd_) refill();
        const long got = std::min(frames, end_ - next_);
        if (got == 0 && failed_) return -1;
        block = samples_.data() + offset(next_);
        next_ += got;
        return got;
    }

private:
    size_t offset(long frame) const {
        return static_cast<size_t>(frame) * static_cast<size_t>(channels_);
    }

    void refill() {
        T* const samples = samples_.data();
        if (next_ > 0) std::copy(samples + offset(next_), samples + offset(end_), samples);
        end_ -= next_;
        next_ = 0;
        while (end_ < capacity_) {
            const long got = input_.read(samples + offset(end_), capacity_ - end_);
            if (got <= 0) {
                atEnd_ = true;
                failed_ = got < 0;
                return;
            }
            end_ += got;
        }
    }

    AudioFileReader& input_;
    int channels_;
    long capacity_;
    std::vector<T> samples_;
    long next_ = 0;  // the first frame not yet taken
    long end_ = 0;   // the end of the frames read
    bool atEnd_ = false;
    bool failed_ = false;
};

// The plug-in's output, interleaved and gathered a chunk at a time for one
// write call.
template <typename T>
class WriteBehind {
public:
    WriteBehind(AudioFileWriter& output, int channels, long largestBlock)
        : output_(output),
          channels_(channels),
          capacity_(std::max(kChunkFrames, largestBlock)),
          samples_(static_cast<size_t>(capacity_) * static_cast<size_t>(channels)) {}

    // The block's first `channels` channels; false when a write failed.
    bool put(ChannelBuffers<T>& block, long frames) {
        if (pending_ + frames > capacity_ && !flush()) return false;
        T* const to = samples_.data() + static_cast<size_t>(pending_ * channels_);
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < channels_; ++c)
                to[static_cast<size_t>(i * channels_ + c)] = block.channel(c)[i];
        pending_ += frames;
        return true;
    }

    bool flush() {
        const bool written = pending_ == 0 || output_.write(samples_.data(), pending_);
        pending_ = 0;
        return written;
    }

private:
    AudioFileWriter& output_;
    int channels_;
    long capacity_;
    std::vector<T> samples_;
    long pending_ = 0;
};

// The file through the plug-in block by block, in the precision of T, with
// the statistics taken from what the plug-in is given.
class Player {
public:
    Player(TestHost& host, AudioFileReader& input, AudioFileWriter* output, SlewEnvelope* envelope,
           const FileJob& job, const AnalysisOptions& options, FileAnalysis& result)
        : host_(host),
          input_(input),
          output_(output),
          envelope_(envelope != nullptr ? *envelope : unplotted_),
          job_(job),
          options_(options),
          result_(result) {}

    template <typename T>
    bool play();

    const std::vector<unsigned char>& picture() const { return picture_; }
    // Why the reading stopped before the file's end, when it did.
    const std::string& readError() const { return readError_; }

private:
    long nextBlock() const;
    bool writeFailed();
    template <typename T>
    void measure(ChannelBuffers<T>& in, long count);
    template <typename T>
    void process(ChannelBuffers<T>& in, ChannelBuffers<T>& out, long count);
    void paintDueFrame();

    TestHost& host_;
    AudioFileReader& input_;
    AudioFileWriter* output_;
    // Without a plot, one span for the whole file: the measuring then runs
    // the code it runs with one (inlined apart, the two ran up to 20 % apart
    // in speed between builds, as the compiler laid each out).
    SlewEnvelope unplotted_{1, 1};
    SlewEnvelope& envelope_;
    const FileJob& job_;
    const AnalysisOptions& options_;
    FileAnalysis& result_;
    long long paintedFrames_ = 0;
    std::vector<unsigned char> picture_;
    std::string readError_;
};

// A block of the options' size, cut at the next editor frame when painting.
long Player::nextBlock() const {
    long count = options_.block;
    if (!job_.picture.empty()) {
        const long long next = EditorFrameStart(paintedFrames_ + 1, input_.sampleRate());
        count = static_cast<long>(std::min<long long>(count, next - result_.framesRead));
    }
    return std::max(count, 1L);
}

template <typename T>
bool Player::play() {
    const int channels = input_.channels();
    ReadAhead<T> reader(input_, options_.block);
    std::unique_ptr<WriteBehind<T>> writer;
    if (output_ != nullptr)
        writer = std::make_unique<WriteBehind<T>>(*output_, channels, options_.block);
    ChannelBuffers<T> in(2, options_.block), out(2, options_.block);
    ProgressLine progress(input_.frames(), input_.sampleRate(), options_.progress);
    for (;;) {
        const T* interleaved = nullptr;
        const long got = reader.take(nextBlock(), interleaved);
        if (got < 0 && result_.framesRead > 0) {
            // What came before a damaged or cut end is analysed, as a file cut short.
            readError_ = input_.error();
            break;
        }
        if (got < 0) {
            result_.exitCode = kBadInputExit;
            result_.error = job_.input + ": cannot read: " + input_.error();
            return false;
        }
        if (got == 0) break;
        for (long i = 0; i < got; ++i) {
            in.channel(0)[i] = interleaved[static_cast<size_t>(i * channels)];
            in.channel(1)[i] = interleaved[static_cast<size_t>(i * channels + channels - 1)];
        }
        process(in, out, got);
        if (writer != nullptr && !writer->put(out, got)) return writeFailed();
        progress.update(result_.framesRead);
    }
    if (writer != nullptr && !writer->flush()) return writeFailed();
    progress.finish(result_.framesRead);
    return true;
}

bool Player::writeFailed() {
    result_.exitCode = kBadInputExit;
    result_.error = job_.output + ": cannot write: " + output_->error();
    return false;
}

// The block's statistics, and their largest slews in the envelope.
template <typename T>
void Player::measure(ChannelBuffers<T>& in, long count) {
    const auto frames = static_cast<size_t>(count);
    for (int c = 0; c < 2; ++c) {
        ChannelStatistics& statistics = result_.channels[static_cast<size_t>(c)];
        const T* samples = in.channel(c);
        envelope_.add(c, result_.framesRead, frames, [&](size_t offset, size_t length) {
            return statistics.add(samples + offset, length,
                                  result_.framesRead + static_cast<long long>(offset));
        });
    }
}

template <typename T>
void Player::process(ChannelBuffers<T>& in, ChannelBuffers<T>& out, long count) {
    measure(in, count);
    if constexpr (sizeof(T) == sizeof(double))
        host_.processDouble(in.data(), out.data(), static_cast<VstInt32>(count));
    else
        host_.processFloat(in.data(), out.data(), static_cast<VstInt32>(count));
    result_.framesRead += count;
    paintDueFrame();
}

void Player::paintDueFrame() {
    if (job_.picture.empty() ||
        result_.framesRead < EditorFrameStart(paintedFrames_ + 1, input_.sampleRate()))
        return;
    PaintEditor(host_, picture_);
    ++paintedFrames_;
}

bool UsesDoubles(const AudioFileReader& input, Precision precision) {
    if (precision == Precision::FollowTheFile) return input.holdsDoubles();
    return precision == Precision::Double;
}

void DescribeInput(const AudioFileReader& input, FileAnalysis& result) {
    result.format = input.formatName();
    result.fileChannels = input.channels();
    result.sampleRate = input.sampleRate();
    result.declaredFrames = input.frames();
    const double mergeFrames = input.sampleRate() / kFramesPerSecond;
    result.channels.assign(2, ChannelStatistics(CeilingsAt(input.sampleRate()), mergeFrames));
}

// The picture after the last block (a file shorter than a frame paints once
// at its end); false with the result's error set when it cannot be had.
bool WritePicture(TestHost& host, const Player& player, FileAnalysis& result) {
    std::vector<unsigned char> picture = player.picture();
    if (picture.empty()) PaintEditor(host, picture);
    if (picture.empty()) {
        result.exitCode = kPluginFailedExit;
        result.error = result.job.picture + ": the plug-in painted no picture";
        return false;
    }
    std::string error;
    if (WritePng(result.job.picture, kEditorSize, kEditorSize, picture, error)) return true;
    result.exitCode = kBadInputExit;
    result.error = result.job.picture + ": cannot write: " + error;
    return false;
}

bool WritePlot(SlewPlot& plot, FileAnalysis& result) {
    std::string error;
    if (plot.write(error)) return true;
    result.exitCode = kBadInputExit;
    result.error = result.job.plot + ": cannot write: " + error;
    return false;
}

// Empty when the whole file was read; else how far the reading went, and
// the read error that stopped it, if one did.
std::string CutShortWarning(const FileAnalysis& result, const std::string& readError) {
    if (result.framesRead >= result.declaredFrames && readError.empty()) return {};
    std::string warning = "cut short: " + std::to_string(result.framesRead) + " frames read";
    if (result.framesRead < result.declaredFrames)
        warning += " of " + std::to_string(result.declaredFrames) + " declared";
    if (!readError.empty()) warning += " (" + readError + ")";
    return warning;
}

// Plays the file through the started instance and writes what was asked.
void Run(TestHost& host, AudioFileReader& input, const AnalysisOptions& options,
         FileAnalysis& result) {
    const FileJob& job = result.job;
    std::unique_ptr<SlewEnvelope> envelope;
    std::unique_ptr<SlewPlot> plot;  // its first part drawn while the file plays
    if (!job.plot.empty()) {
        envelope = std::make_unique<SlewEnvelope>(std::max(input.frames(), 1LL),
                                                  SlewPlotColumns(options.plotWidth));
        plot = std::make_unique<SlewPlot>(*envelope, input.sampleRate(), options.plotWidth,
                                          options.plotHeight, job.plot, NameOf(job.input));
    }
    std::unique_ptr<AudioFileWriter> output;
    if (!job.output.empty()) {
        output = std::make_unique<AudioFileWriter>(job.output, input);
        if (!output->ok()) {
            result.exitCode = kBadInputExit;
            result.error = job.output + ": cannot write: " + output->error();
            return;
        }
    }
    {
        const std::lock_guard<TurnLock> turn(MainThreadTurn());
        host.startLikeARealHost(static_cast<float>(input.sampleRate()), options.block);
    }
    Player player(host, input, output.get(), envelope.get(), job, options, result);
    const bool played = result.doublePrecision ? player.play<double>() : player.play<float>();
    {
        const std::lock_guard<TurnLock> turn(MainThreadTurn());
        host.suspend();
    }
    if (!played) return;
    if (!job.picture.empty() && !WritePicture(host, player, result)) return;
    if (plot != nullptr && !WritePlot(*plot, result)) return;
    if (output != nullptr && !output->commit()) {
        result.exitCode = kBadInputExit;
        result.error = job.output + ": cannot write: " + output->error();
        return;
    }
    result.warning = CutShortWarning(result, player.readError());
}

}  // namespace

std::shared_ptr<AudioFileReader> OpenInput(const FileJob& job) {
    if (job.openedInput != nullptr) return job.openedInput;
    return std::make_shared<AudioFileReader>(job.input);
}

std::string InputProblem(const std::string& path, const AudioFileReader& input) {
    if (!input.ok()) return path + ": cannot read: " + input.error();
    if (input.channels() > 2)
        return path + ": " + std::to_string(input.channels()) +
               " channels; the plug-in is stereo (mono and stereo files only)";
    return "";
}

FileAnalysis AnalyseFile(PluginBinary& binary, const char* entryName, const FileJob& job,
                         const AnalysisOptions& options) {
    FileAnalysis result;
    result.job = job;
    const std::shared_ptr<AudioFileReader> opened = OpenInput(job);
    AudioFileReader& input = *opened;
    result.error = InputProblem(job.input, input);
    if (!result.error.empty()) {
        result.exitCode = kBadInputExit;
        return result;
    }
    DescribeInput(input, result);
    result.doublePrecision = UsesDoubles(input, options.precision);
    std::unique_lock<TurnLock> turn(MainThreadTurn());
    TestHost host;
    // Nothing reads the log of requests, which would grow with every block.
    host.setLogging(false);
    AEffect* const effect = host.instantiate(binary, entryName);
    if (effect == nullptr || effect->magic != kEffectMagic) {
        result.exitCode = kPluginFailedExit;
        result.error = binary.path() + ": " + entryName + " gave no effect for " + job.input;
        return result;
    }
    turn.unlock();
    Run(host, input, options, result);
    turn.lock();
    host.close();
    return result;
}

}  // namespace mv::host
