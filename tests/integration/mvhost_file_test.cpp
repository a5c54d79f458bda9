// mvhost's file mode through the real binaries: the mvhost executable beside
// this test runs WAV files made here through the built plug-in beside it.
// The same cases run natively and, with mvhost.exe and the DLL, under wine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sndfile.h>
#endif

namespace mv::test {
namespace {

#ifdef _WIN32
const char* const kHost = "mvhost.exe";
#else
const char* const kHost = "./mvhost";
#endif

struct WavFormat {
    const char* name;
    int bits;
    bool floating;
    bool extensible;  // WAVE_FORMAT_EXTENSIBLE, the sample format in a GUID
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    return std::ifstream(path).good();
}

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The sample bytes of one value in the format (values on the integer grid).
void PutSample(std::string& out, double value, const WavFormat& format) {
    if (format.floating) {
        const float single = static_cast<float>(value);
        std::uint32_t word;
        static_assert(sizeof word == sizeof single);
        std::memcpy(&word, &single, 4);
        PutLittleEndian(out, word, 4);
        return;
    }
    const double top = format.bits == 16 ? 32768.0 : 8388608.0;
    PutLittleEndian(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(value * top)),
                    format.bits / 8);
}

// The canonical WAV file: RIFF header, a "fmt " chunk (16 bytes, or 40 for
// WAVE_FORMAT_EXTENSIBLE), the "data" chunk.
std::string WavBytes(const WavFormat& format, int channels, int rate, const std::string& data) {
    const int frameBytes = channels * format.bits / 8;
    const int sampleFormat = format.floating ? 3 : 1;
    const std::uint32_t formatBytes = format.extensible ? 40 : 16;
    std::string out = "RIFF";
    PutLittleEndian(out, static_cast<std::uint32_t>(20 + formatBytes + data.size()), 4);
    out += "WAVEfmt ";
    PutLittleEndian(out, formatBytes, 4);
    PutLittleEndian(out, format.extensible ? 0xFFFE : sampleFormat, 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(channels), 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(rate), 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(rate * frameBytes), 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(frameBytes), 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(format.bits), 2);
    if (format.extensible) {
        PutLittleEndian(out, 22, 2);  // the extension's size
        PutLittleEndian(out, static_cast<std::uint32_t>(format.bits), 2);
        PutLittleEndian(out, channels == 1 ? 4 : 3, 4);  // centre, or left and right
        PutLittleEndian(out, static_cast<std::uint32_t>(sampleFormat), 4);
        out += std::string("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);
    }
    out += "data";
    PutLittleEndian(out, static_cast<std::uint32_t>(data.size()), 4);
    return out + data;
}

// One second whose answer is known: the left channel steps from 0 to 0.5 at
// frame 4410 (a slew of 0.5 there); the right alternates between +0.125 and
// -0.125 from frame 22050 on (0.125 there, 0.25 from frame 22051 on).
std::string KnownSignal(const WavFormat& format, int channels, int rate) {
    std::string data;
    for (int frame = 0; frame < rate; ++frame) {
        const double left = frame >= 4410 ? 0.5 : 0.0;
        const double right = frame < 22050 ? 0.0 : ((frame - 22050) % 2 == 0 ? 0.125 : -0.125);
        PutSample(data, left, format);
        if (channels >= 2) PutSample(data, right, format);
        for (int extra = 2; extra < channels; ++extra) PutSample(data, 0.0, format);
    }
    return data;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct HostRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// mvhost with the plug-in beside it, its output streams sent to files (so
// stderr is no terminal).
HostRun RunHost(const std::string& arguments, const char* plugin = MV_PLUGIN_FILE_NAME) {
    const std::string command =
        std::string(kHost) + " " + plugin + " " + arguments + " >mvhost-out.txt 2>mvhost-err.txt";
    HostRun run;
    const int status = std::system(command.c_str());
#ifdef _WIN32
    run.exitCode = status;
#else
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    run.out = ReadFile("mvhost-out.txt");
    run.err = ReadFile("mvhost-err.txt");
    return run;
}

// The data chunk of the output ends the file and holds the input's samples.
void ExpectSameSamples(const std::string& input, const std::string& output, size_t dataBytes) {
    ASSERT_GE(output.size(), dataBytes + 8);
    const std::string header = output.substr(output.size() - dataBytes - 8, 8);
    std::string expectedHeader = "data";
    PutLittleEndian(expectedHeader, static_cast<std::uint32_t>(dataBytes), 4);
    EXPECT_EQ(header, expectedHeader);
    EXPECT_TRUE(output.compare(output.size() - dataBytes, dataBytes, input,
                               input.size() - dataBytes, dataBytes) == 0)
        << "the output's samples differ from the input's";
}

struct PassCase {
    WavFormat format;
    int rate;
    const char* precision;  // "" or "--double"
    const char* ceilings;
};

class FileThroughPlugin : public ::testing::TestWithParam<PassCase> {};

TEST_P(FileThroughPlugin, PassesTheSamplesAndFindsTheLargestSlews) {
    const PassCase& c = GetParam();
    const std::string data = KnownSignal(c.format, 2, c.rate);
    const std::string input = WavBytes(c.format, 2, c.rate, data);
    WriteFile("known.wav", input);
    std::remove("known-out.wav");

    const HostRun run =
        RunHost(std::string("--input known.wav --output known-out.wav ") + c.precision);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no progress line when stderr is no terminal";
    ExpectSameSamples(input, ReadFile("known-out.wav"), data.size());
    EXPECT_NE(run.out.find("left:  largest slew 0.50000 at frame 4410 ("), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("right: largest slew 0.25000 at frame 22051 ("), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(c.ceilings), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FileThroughPlugin,
    ::testing::Values(
        PassCase{{"pcm16", 16, false, false},
                 44100,
                 "",
                 "ceilings at 44100 Hz: 1970/1980 typical 0.28750, 1990 typical 0.48125"},
        PassCase{{"pcm24", 24, false, false},
                 48000,
                 "",
                 "ceilings at 48000 Hz: 1970/1980 typical 0.26414, 1990 typical 0.44215"},
        PassCase{{"float", 32, true, false},
                 96000,
                 "",
                 "ceilings at 96000 Hz: 1970/1980 typical 0.13207, 1990 typical 0.22107"},
        PassCase{{"pcm24_double", 24, false, false}, 44100, "--double", "ceilings at 44100 Hz"},
        PassCase{{"pcm24_extensible", 24, false, true}, 44100, "", "ceilings at 44100 Hz"},
        PassCase{{"float_extensible", 32, true, true}, 48000, "--double", "ceilings at 48000 Hz"},
        PassCase{{"float_double", 32, true, false}, 44100, "--double", "ceilings at 44100 Hz"}),
    [](const ::testing::TestParamInfo<PassCase>& param) {
        return std::string(param.param.format.name);
    });

TEST(FileThroughPluginMono, FeedsBothInputsAndWritesOneChannel) {
    const WavFormat format{"pcm16", 16, false, false};
    const std::string data = KnownSignal(format, 1, 44100);
    const std::string input = WavBytes(format, 1, 44100, data);
    WriteFile("mono.wav", input);

    const HostRun run = RunHost("--input mono.wav --output mono-out.wav --block 300");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectSameSamples(input, ReadFile("mono-out.wav"), data.size());
    EXPECT_NE(run.out.find("left:  largest slew 0.50000 at frame 4410"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("right: largest slew 0.50000 at frame 4410"), std::string::npos)
        << run.out;
}

TEST(FileThroughPluginPicture, RendersTheMeterAfterTheLastBlock) {
    const WavFormat format{"pcm16", 16, false, false};
    WriteFile("picture.wav", WavBytes(format, 2, 44100, KnownSignal(format, 2, 44100)));
    std::remove("picture.png");

    const HostRun run =
        RunHost("--input picture.wav --output picture-out.wav --render picture.png");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile("picture.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_NE(run.out.find("picture: picture.png (400 x 400)"), std::string::npos) << run.out;
}

#ifndef _WIN32
// The formats beyond WAV that the Linux host reads through libsndfile, made
// and read back with libsndfile itself.
std::vector<short> WriteWithSndfile(const std::string& path, int format) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = format;
    std::vector<short> samples;
    for (int frame = 0; frame < 44100; ++frame) {
        samples.push_back(static_cast<short>(frame >= 4410 ? 16384 : 0));
        samples.push_back(static_cast<short>((frame * 37) % 2000 - 1000));
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr) return {};
    sf_writef_short(file, samples.data(), 44100);
    sf_close(file);
    return samples;
}

std::vector<short> ReadWithSndfile(const std::string& path, int& format) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (file == nullptr) return {};
    std::vector<short> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    format = info.format;
    return samples;
}

TEST(FileThroughPluginSndfile, FlacAndAiffComeOutInTheirOwnFormat) {
    for (const auto& [name, format] :
         {std::pair{"known.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
          std::pair{"known.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16}}) {
        const std::vector<short> written = WriteWithSndfile(name, format);
        const std::string output = std::string("out-") + name;
        const HostRun run = RunHost(std::string("--input ") + name + " --output " + output);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("left:  largest slew 0.50000 at frame 4410"), std::string::npos)
            << run.out;
        int outputFormat = 0;
        EXPECT_EQ(ReadWithSndfile(output, outputFormat), written) << name;
        EXPECT_EQ(outputFormat, format) << name;
    }
}
#endif

struct BadCase {
    const char* name;
    const char* input;  // made by the case's set-up
    const char* output;
    const char* plugin;  // nullptr: the built plug-in
    const char* named;   // the file the error line names
};

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, FailsWithOneLineAndWritesNothing) {
    const BadCase& c = GetParam();
    const WavFormat format{"pcm16", 16, false, false};
    WriteFile("text.wav", "This is a text file, not audio.\n");
    WriteFile("three.wav", WavBytes(format, 3, 44100, KnownSignal(format, 3, 44100)));
    WriteFile("good.wav", WavBytes(format, 2, 44100, KnownSignal(format, 2, 44100)));
    WriteFile("not-a-plugin.bin", "This is a text file, not a plug-in.\n");
    std::remove(c.output);

    const HostRun run = RunHost(std::string("--input ") + c.input + " --output " + c.output,
                                c.plugin != nullptr ? c.plugin : MV_PLUGIN_FILE_NAME);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_EQ(run.err.rfind("mvhost: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_FALSE(Exists(c.output)) << c.output << " was written";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(BadCase{"text_named_wav", "text.wav", "bad-out.wav", nullptr, "text.wav"},
                      BadCase{"missing", "no-such.wav", "bad-out.wav", nullptr, "no-such.wav"},
                      BadCase{"three_channels", "three.wav", "bad-out.wav", nullptr, "3 channels"},
                      BadCase{"unwritable_output", "good.wav", "no-such-folder/out.wav", nullptr,
                              "no-such-folder"},
                      BadCase{"plugin_not_loadable", "good.wav", "bad-out.wav", "not-a-plugin.bin",
                              "not-a-plugin.bin"}),
    [](const ::testing::TestParamInfo<BadCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace mv::test
