#include "tools/host/file_run.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/host/png_writer.h"
#include "tools/host/progress_line.h"
#include "tools/os/audio_file.h"
#include "tools/os/terminal.h"

namespace mv::host {

namespace {

constexpr double kFramesPerSecond = 30;
constexpr int kEditorSize = 400;

// The display's two ceilings as fractions of the graph's full height, which
// stands for a slew of 44100 / (2 × sample rate).
constexpr double kLowerCeiling = 230.0 / 400;
constexpr double kUpperCeiling = 385.0 / 400;

int Fail(const std::string& file, const std::string& reason, int exitCode = kBadInputExit) {
    std::fprintf(stderr, "mvhost: %s: %s\n", file.c_str(), reason.c_str());
    return exitCode;
}

// The largest sample-to-sample difference of one channel and where it lies,
// the first frame measured against 0 as the meter does after a resume.
class ChannelSlew {
public:
    void add(double sample, long long frame) {
        const double slew = std::fabs(sample - last_);
        last_ = sample;
        if (!std::isfinite(slew) || slew <= largest_) return;
        largest_ = slew;
        frame_ = frame;
    }
    double largest() const { return largest_; }
    long long frame() const { return frame_; }

private:
    double last_ = 0;
    double largest_ = 0;
    long long frame_ = -1;
};

std::string Clock(double seconds) {
    char text[32];
    const int minutes = static_cast<int>(seconds / 60);
    std::snprintf(text, sizeof text, "%d:%06.3f", minutes, seconds - 60.0 * minutes);
    return text;
}

void PrintChannel(const char* name, const ChannelSlew& slew, double sampleRate) {
    const double fullScale = 44100 / (2 * sampleRate);
    const double lower = kLowerCeiling * fullScale;
    const double upper = kUpperCeiling * fullScale;
    if (slew.frame() < 0) {
        std::printf("%-6s largest slew 0.00000 (silent)\n", name);
        return;
    }
    const char* verdict = slew.largest() > upper   ? "above both ceilings"
                          : slew.largest() > lower ? "between the ceilings"
                                                   : "below both ceilings";
    std::printf(
        "%-6s largest slew %.5f at frame %lld (%s), %s (%.0f%% of the 1970/1980, %.0f%% of "
        "the 1990)\n",
        name, slew.largest(), slew.frame(), Clock(slew.frame() / sampleRate).c_str(), verdict,
        100 * slew.largest() / lower, 100 * slew.largest() / upper);
}

void PrintSummary(const AudioFileReader& input, const FileRunOptions& options,
                  const ChannelSlew slews[2], long long frames) {
    const double rate = input.sampleRate();
    const double fullScale = 44100 / (2 * rate);
    std::printf("input:  %s: %s, %d channel%s, %.0f Hz, %lld frames (%s)\n", options.input.c_str(),
                input.formatName().c_str(), input.channels(), input.channels() == 1 ? "" : "s",
                rate, frames, Clock(frames / rate).c_str());
    std::printf("ceilings at %.0f Hz: 1970/1980 typical %.5f, 1990 typical %.5f (full scale 1.0)\n",
                rate, kLowerCeiling * fullScale, kUpperCeiling * fullScale);
    PrintChannel("left:", slews[0], rate);
    PrintChannel("right:", slews[1], rate);
    std::printf("output: %s\n", options.output.c_str());
}

// The file through the plug-in block by block, in the precision of T.
class Player {
public:
    Player(TestHost& host, AudioFileReader& input, AudioFileWriter& output,
           const FileRunOptions& options)
        : host_(host), input_(input), output_(output), options_(options) {}

    template <typename T>
    int play();

    const ChannelSlew* slews() const { return slews_; }
    long long frames() const { return frames_; }
    const std::vector<unsigned char>& picture() const { return picture_; }

private:
    template <typename T>
    void process(ChannelBuffers<T>& in, ChannelBuffers<T>& out, long count);
    void paintDueFrames();

    TestHost& host_;
    AudioFileReader& input_;
    AudioFileWriter& output_;
    const FileRunOptions& options_;
    ChannelSlew slews_[2];
    long long frames_ = 0;
    long long paintedFrames_ = 0;
    std::vector<unsigned char> picture_;
};

template <typename T>
int Player::play() {
    const int channels = input_.channels();
    const int block = options_.block;
    std::vector<T> interleaved(static_cast<size_t>(block) * channels);
    ChannelBuffers<T> in(2, block), out(2, block);
    ProgressLine progress(input_.frames(), input_.sampleRate(),
                          !options_.quiet && StderrIsTerminal());
    for (;;) {
        const long got = input_.read(interleaved.data(), block);
        if (got < 0) return Fail(options_.input, "cannot read: " + input_.error());
        if (got == 0) break;
        for (long i = 0; i < got; ++i) {
            in.channel(0)[i] = interleaved[static_cast<size_t>(i * channels)];
            in.channel(1)[i] = interleaved[static_cast<size_t>(i * channels + channels - 1)];
        }
        process(in, out, got);
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < channels; ++c)
                interleaved[static_cast<size_t>(i * channels + c)] = out.channel(c)[i];
        if (!output_.write(interleaved.data(), got))
            return Fail(options_.output, "cannot write: " + output_.error());
        progress.update(frames_);
    }
    progress.finish(frames_);
    return 0;
}

template <typename T>
void Player::process(ChannelBuffers<T>& in, ChannelBuffers<T>& out, long count) {
    for (long i = 0; i < count; ++i) {
        slews_[0].add(in.channel(0)[i], frames_ + i);
        slews_[1].add(in.channel(1)[i], frames_ + i);
    }
    if constexpr (sizeof(T) == sizeof(double))
        host_.processDouble(in.data(), out.data(), static_cast<VstInt32>(count));
    else
        host_.processFloat(in.data(), out.data(), static_cast<VstInt32>(count));
    frames_ += count;
    paintDueFrames();
}

// Paints as many frames as the editor would have in the audio played so far.
void Player::paintDueFrames() {
    if (options_.picture.empty()) return;
    const auto due = static_cast<long long>(frames_ / input_.sampleRate() * kFramesPerSecond);
    for (; paintedFrames_ < due; ++paintedFrames_)
        picture_ = host_.renderEditor(kEditorSize, kEditorSize);
}

}  // namespace

int RunFile(TestHost& host, const FileRunOptions& options) {
    AudioFileReader input(options.input);
    if (!input.ok()) return Fail(options.input, "cannot read: " + input.error());
    if (input.channels() > 2)
        return Fail(options.input,
                    std::to_string(input.channels()) +
                        " channels; the plug-in is stereo (mono and stereo files only)");
    AudioFileWriter output(options.output, input);
    if (!output.ok()) return Fail(options.output, "cannot write: " + output.error());

    host.startLikeARealHost(static_cast<float>(input.sampleRate()), options.block);
    Player player(host, input, output, options);
    const int result = options.doublePrecision ? player.play<double>() : player.play<float>();
    host.suspend();
    if (result != 0) return result;

    if (!options.picture.empty()) {
        std::vector<unsigned char> picture = player.picture();
        if (picture.empty()) picture = host.renderEditor(kEditorSize, kEditorSize);
        if (picture.empty())
            return Fail(options.picture, "the plug-in painted no picture", kPluginFailedExit);
        if (!WritePng(options.picture.c_str(), kEditorSize, kEditorSize, picture))
            return Fail(options.picture, "cannot write the picture");
    }
    if (!output.commit()) return Fail(options.output, "cannot write: " + output.error());
    PrintSummary(input, options, player.slews(), player.frames());
    if (!options.picture.empty())
        std::printf("picture: %s (%d x %d)\n", options.picture.c_str(), kEditorSize, kEditorSize);
    return 0;
}

}  // namespace mv::host
