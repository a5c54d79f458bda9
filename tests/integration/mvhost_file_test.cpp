// mvhost's file mode through the real binaries: the mvhost executable beside
// this test runs WAV files made here through the built plug-in beside it.
// The same cases run natively and, with mvhost.exe and the DLL, under wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "tests/plot_picture.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace mv::test {
namespace {

#ifdef _WIN32
// The command runs through the system's shell, and a POSIX shell looks up a bare name in PATH
// only, so it needs the "./"; the Windows shell also looks in the current folder. Either way the
// tests must be started in the folder that holds mvhost and the plug-in. The interrupt test hands
// the same string to posix_spawn as a path.
const char* const kHost = "mvhost.exe";
#else
const char* const kHost = "./mvhost";
#endif

// How WavBytes and PutSample lay a file out. In the FileThroughPlugin suite the name also becomes
// the test's name, so there it must be unique and made of letters, digits and underscores;
// elsewhere nothing reads it.
struct WavFormat {
    const char* name;
    int bits;
    bool floating;
    bool extensible;  // WAVE_FORMAT_EXTENSIBLE, the sample format in a GUID
};

// A file that is missing or cannot be opened reads as an empty string, with no error raised.
// Callers therefore check the size or the first bytes, so that a run that wrote nothing fails
// there.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    return std::ifstream(path).good();
}

// Appends the lowest bytes of the value, lowest first, and drops the rest: -4096 cast to 32 bits
// is 0xFFFFF000, and with bytes = 2 it gives 00 F0, the 16-bit sample. At most 4 bytes may be
// asked for, since shifting a 32-bit value by 32 or more is undefined.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The sample bytes of one value in the format (values on the integer grid).
void PutSample(std::string& out, double value, const WavFormat& format) {
    // PutLittleEndian takes 32 bits at a time, so the double's bit pattern goes out as two halves,
    // the low one first. memcpy reads the bits without breaking the aliasing rules.
    if (format.floating && format.bits == 64) {
        std::uint64_t word;
        std::memcpy(&word, &value, 8);
        PutLittleEndian(out, static_cast<std::uint32_t>(word), 4);
        PutLittleEndian(out, static_cast<std::uint32_t>(word >> 32), 4);
        return;
    }
    if (format.floating) {
        const float single = static_cast<float>(value);
        std::uint32_t word;
        static_assert(sizeof word == sizeof single);
        std::memcpy(&word, &single, 4);
        PutLittleEndian(out, word, 4);
        return;
    }
    // Full scale is 2^15 or 2^23, so PCM comes through here in 16 or 24 bits only; the edge-level
    // test builds its 8-bit and 32-bit samples itself. 0.5 in 16 bits is 16384, written 00 40. The
    // value must stay below 1.0: 1.0 would become 32768, whose low two bytes read as -32768.
    const double top = format.bits == 16 ? 32768.0 : 8388608.0;
    PutLittleEndian(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(value * top)),
                    format.bits / 8);
}

// The canonical WAV file: RIFF header, a "fmt " chunk (16 bytes, or 40 for
// WAVE_FORMAT_EXTENSIBLE), the "data" chunk.
std::string WavBytes(const WavFormat& format, int channels, int rate, const std::string& data) {
    const int frameBytes = channels * format.bits / 8;
    // The format tags of the WAV standard: 1 for integer PCM, 3 for IEEE float.
    const int sampleFormat = format.floating ? 3 : 1;
    const std::uint32_t formatBytes = format.extensible ? 40 : 16;
    std::string out = "RIFF";
    // The RIFF size counts everything after its own field: "WAVE" (4), the head of the "fmt "
    // chunk (8) and that of the data chunk (8) make the 20. One second of 16-bit stereo has 176400
    // data bytes, so the field holds 20 + 16 + 176400 = 176436. No pad byte is added, so the data
    // must have an even length, as it has in each test here.
    PutLittleEndian(out, static_cast<std::uint32_t>(20 + formatBytes + data.size()), 4);
    out += "WAVEfmt ";
    PutLittleEndian(out, formatBytes, 4);
    // The extensible tag says only that the real format follows; the sample format itself then
    // goes into the first four bytes of the GUID below.
    PutLittleEndian(out, format.extensible ? 0xFFFE : sampleFormat, 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(channels), 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(rate), 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(rate * frameBytes), 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(frameBytes), 2);
    PutLittleEndian(out, static_cast<std::uint32_t>(format.bits), 2);
    if (format.extensible) {
        // 22 is 2 bytes of valid bits, 4 of channel mask and 16 of GUID. With these and the size
        // field itself the chunk grows from 16 to 40 bytes, as formatBytes declares.
        PutLittleEndian(out, 22, 2);  // the extension's size
        // The valid bits per sample, here equal to the width of the container: no padding bits.
        PutLittleEndian(out, static_cast<std::uint32_t>(format.bits), 2);
        PutLittleEndian(out, channels == 1 ? 4 : 3, 4);  // centre, or left and right
        PutLittleEndian(out, static_cast<std::uint32_t>(sampleFormat), 4);
        // The fixed rest of the GUID. The length must be given, because the bytes begin with a
        // zero and a plain C string would end there, leaving the chunk 12 bytes short.
        out += std::string("\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 12);
    }
    out += "data";
    PutLittleEndian(out, static_cast<std::uint32_t>(data.size()), 4);
    return out + data;
}

// A WAV file of WavBytes with a 16-byte "fmt " chunk, its RIFF and data
// sizes unfilled (0xFFFFFFFF) as a stream's writer leaves them.
std::string WithSizesUnfilled(std::string wav) {
    // The RIFF size is at byte 4. The data size is at 12 (RIFF header) + 24 (the "fmt " chunk with
    // its head) + 4 ("data") = 40, which holds for a 16-byte "fmt " chunk only; in an extensible
    // file byte 40 lies inside the extension.
    for (const size_t sizeField : {4, 40}) wav.replace(sizeField, 4, "\xFF\xFF\xFF\xFF");
    return wav;
}

// One second whose answer is known: the left channel steps from 0 to 0.5 at
// frame 4410 (a slew of 0.5 there); the right alternates between +0.125 and
// -0.125 from frame 22050 on (0.125 there, 0.25 from frame 22051 on).
std::string KnownSignal(const WavFormat& format, int channels, int rate) {
    std::string data;
    // The frame numbers are fixed and do not scale with the rate, so the expected "at frame 4410"
    // and "at frame 22051" are the same at 44100, 48000 and 96000 Hz. The rate must be above 22051
    // for the right channel's largest slew to occur at all.
    for (int frame = 0; frame < rate; ++frame) {
        // 0.5 and 0.125 are powers of two, so 16-bit, 24-bit and float samples hold them exactly
        // and the reported slews can be compared as text.
        const double left = frame >= 4410 ? 0.5 : 0.0;
        const double right = frame < 22050 ? 0.0 : ((frame - 22050) % 2 == 0 ? 0.125 : -0.125);
        PutSample(data, left, format);
        if (channels >= 2) PutSample(data, right, format);
        // Channels past the second are silent; they serve the three-channel file that the host has
        // to refuse.
        for (int extra = 2; extra < channels; ++extra) PutSample(data, 0.0, format);
    }
    return data;
}

// The temporary stream is closed at the end of the statement, so the bytes are on file before a
// host is started. An existing file is replaced.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Lines ended by '\n' alone, as a Windows program's text streams end them
// with "\r\n".
std::string TextOf(std::string bytes) {
    // This drops each '\r', not just those before a '\n', so it is for the text streams only;
    // files with samples or pictures are compared as ReadFile gives them.
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
    return bytes;
}

// What one run left behind. An exit code of -1 stands for a run that did not exit normally, and
// matches none of the codes expected here (0, 2 and 3).
struct HostRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A UTF-8 command through the system's shell; on Windows in its wide form,
// so that any name reaches the program.
int RunCommand(const std::string& command) {
#ifdef _WIN32
    // With a length of -1 the call counts the terminating zero too, so the buffer has room for it
    // when the second call fills it in.
    const int length = MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, wide.data(), length);
    return _wsystem(wide.c_str());
#else
    // std::system gives a wait status here, not an exit code: an exit with 2 has to be unpacked by
    // WEXITSTATUS before it can be compared.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// mvhost with the plug-in beside it, its output streams sent to files (so
// stderr is no terminal).
HostRun RunHost(const std::string& arguments, const char* plugin = MV_PLUGIN_FILE_NAME,
                const char* environment = "") {
    // The environment text goes in front of the host's name as it stands, so it can be any shell
    // words and must end with a space: "env -u DISPLAY ", or "cat once.wav | ". In a pipeline the
    // redirections at the end apply to mvhost alone, and the exit code is mvhost's, as the last
    // command.
    const std::string command = std::string(environment) + kHost + " " + plugin + " " + arguments +
                                " >mvhost-out.txt 2>mvhost-err.txt";
    HostRun run;
    run.exitCode = RunCommand(command);
    // Each run overwrites the same two files in the current folder, so they are read before the
    // next run starts, and two tests must not run at the same time in one folder.
    run.out = TextOf(ReadFile("mvhost-out.txt"));
    run.err = TextOf(ReadFile("mvhost-err.txt"));
    return run;
}

// The data chunk of the output ends the file and holds the input's samples.
void ExpectSameSamples(const std::string& input, const std::string& output, size_t dataBytes) {
    // Stops an output that is missing (read as empty) or too short before the subtractions below
    // wrap around. It ends only this helper, not the calling test.
    ASSERT_GE(output.size(), dataBytes + 8);
    // The 8 bytes before the samples must be "data" and their exact size. Only the tail of the
    // file is compared, so the output's earlier header may differ from the input's.
    const std::string header = output.substr(output.size() - dataBytes - 8, 8);
    std::string expectedHeader = "data";
    PutLittleEndian(expectedHeader, static_cast<std::uint32_t>(dataBytes), 4);
    EXPECT_EQ(header, expectedHeader);
    // The comparison is made inside EXPECT_TRUE so that a failure prints one sentence and not
    // hundreds of kilobytes of samples.
    EXPECT_TRUE(output.compare(output.size() - dataBytes, dataBytes, input,
                               input.size() - dataBytes, dataBytes) == 0)
        << "the output's samples differ from the input's";
}

// One run of a known signal and the ceilings text that its standard output must contain. The
// precision is put on the command line as it is; empty leaves the choice to the host.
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
    // Removes the output of an earlier run, which would otherwise pass the comparison even if this
    // run wrote nothing.
    std::remove("known-out.wav");

    const HostRun run =
        RunHost(std::string("--input known.wav --output known-out.wav ") + c.precision);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no progress line when stderr is no terminal";
    ExpectSameSamples(input, ReadFile("known-out.wav"), data.size());
    // The " (" after the number is part of the search, so that a longer number beginning with the
    // same digits, such as 44100 for 4410, does not match.
    EXPECT_NE(run.out.find("left:  largest slew 0.50000 at frame 4410 ("), std::string::npos)
        << run.out;
    // The right channel first jumps by 0.125 at frame 22050 and then by 0.25 at each later frame.
    // The report must name the first of these equal largest slews, at 22051.
    EXPECT_NE(run.out.find("right: largest slew 0.25000 at frame 22051 ("), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(c.ceilings), std::string::npos) << run.out;
}

// The ceilings are slews per sample, so they shrink as the rate grows: 0.28750 at 44100 Hz is
// 0.28750 * 44100 / 48000 = 0.26414 at 48000 Hz and 0.13207 at 96000 Hz. The last four cases vary
// the precision or the header and check only the rate in that line.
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
        // GoogleTest wants unique names of letters, digits and underscores, which is why the
        // formats that occur twice carry a suffix such as "_double".
        return std::string(param.param.format.name);
    });

// The one channel holds the step from 0 to 0.5, so both inputs of the plug-in must report the same
// slew at the same frame. With blocks of 300 frames the step falls inside the fifteenth block, at
// its frame 210 (4410 - 14 * 300).
TEST(FileThroughPluginMono, FeedsBothInputsAndWritesOneChannel) {
    const WavFormat format{"pcm16", 16, false, false};
    const std::string data = KnownSignal(format, 1, 44100);
    const std::string input = WavBytes(format, 1, 44100, data);
    WriteFile("mono.wav", input);

    const HostRun run = RunHost("--input mono.wav --output mono-out.wav --block 300");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // data.size() is one channel's 88200 bytes; an output with two channels would declare twice
    // that and fail on the chunk's header.
    ExpectSameSamples(input, ReadFile("mono-out.wav"), data.size());
    EXPECT_NE(run.out.find("left:  largest slew 0.50000 at frame 4410"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("right: largest slew 0.50000 at frame 4410"), std::string::npos)
        << run.out;
}

// The levels at both ends of each PCM width and around 0 come out as they
// went in, in both precisions where a float holds every level of the width.
TEST(FileThroughPluginPcmEdges, PassesEveryEdgeLevelOfEachWidth) {
    // 32-bit samples run with --double only: a float has 24 significant bits, so a level such as
    // 2^31 - 1 would be rounded in single precision. All 24-bit levels fit a float, hence both
    // precisions there.
    const struct {
        int bits;
        const char* precision;
    } cases[] = {{8, ""},  {8, "--double"},  {16, ""},        {16, "--double"},
                 {24, ""}, {24, "--double"}, {32, "--double"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + "-bit " + c.precision);
        // The shift is done in long long because 2^31, the top for 32 bits, does not fit an int.
        const long long top = 1LL << (c.bits - 1);
        // For 8 bits these are -128, -127, -42, -1, 0, 1, 42, 126 and 127, which the offset turns
        // into the bytes 0, 1, 86, 127, 128, 129, 170, 254 and 255.
        const long long levels[] = {-top, -top + 1, -top / 3, -1, 0, 1, top / 3, top - 2, top - 1};
        std::string data;
        for (size_t i = 0; i < std::size(levels); ++i) {
            // 8-bit WAV samples are unsigned, 128 for 0.
            const long long offset = c.bits == 8 ? 128 : 0;
            // The left channel goes up through the levels while the right goes down, so frame 0
            // pairs the lowest with the highest and swapped channels would show. The cast wraps
            // negative values modulo 2^32, and their low bytes are the two's complement sample.
            PutLittleEndian(data, static_cast<std::uint32_t>(levels[i] + offset), c.bits / 8);
            PutLittleEndian(data,
                            static_cast<std::uint32_t>(levels[std::size(levels) - 1 - i] + offset),
                            c.bits / 8);
        }
        const std::string input = WavBytes({"pcm", c.bits, false, false}, 2, 44100, data);
        WriteFile("edges.wav", input);
        // One name serves all the cases, so the previous case's output must go before the next
        // run.
        std::remove("edges-out.wav");

        const HostRun run =
            RunHost(std::string("--input edges.wav --output edges-out.wav ") + c.precision);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ExpectSameSamples(input, ReadFile("edges-out.wav"), data.size());
    }
}

TEST(FileThroughPluginPicture, RendersTheMeterAfterTheLastBlock) {
    const WavFormat format{"pcm16", 16, false, false};
    WriteFile("picture.wav", WavBytes(format, 2, 44100, KnownSignal(format, 2, 44100)));
    std::remove("picture.png");

    const HostRun run =
        RunHost("--input picture.wav --output picture-out.wav --render picture.png");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The first 8 bytes of a PNG file. They contain "\r\n", so the picture is compared as read,
    // without TextOf. A picture that was not written reads as empty and fails here.
    EXPECT_EQ(ReadFile("picture.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_NE(run.out.find("picture: picture.png (400 x 400)"), std::string::npos) << run.out;
}

// Ten seconds at 44.1 kHz: the left channel quiet, the right silent but for
// one sample of 0.875 at 6 s (a slew of 0.875 there and back). The plot
// shows it in red above the 1990 ceiling (0.48125), six tenths of the way
// along the time axis, and nowhere else.
TEST(FileThroughPluginPlot, DrawsAKnownSpikeAboveTheCeilings) {
    const WavFormat format{"pcm16", 16, false, false};
    std::string data;
    // Frame 264600 of 441000 is the 0.6 of the time axis that is checked at the end. The left
    // channel moves by 0.0625 per sample, well under the ceilings.
    for (int frame = 0; frame < 441000; ++frame) {
        PutSample(data, frame % 2 == 0 ? 0.0625 : 0.0, format);
        PutSample(data, frame == 264600 ? 0.875 : 0.0, format);
    }
    WriteFile("plot-spike.wav", WavBytes(format, 2, 44100, data));
    std::remove("plot-spike.png");

    const HostRun run = RunHost("plot-spike.wav --plot plot-spike.png");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string png = ReadFile("plot-spike.png");
    int width = 0, height = 0, channels = 0;
    // The 4 asks for RGBA whatever the file holds, so the buffer is always width * height * 4
    // bytes; "channels" receives the file's own count and is not used.
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                              static_cast<int>(png.size()), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr) << "not a PNG: " << run.out;
    // The vector takes a copy of the pixels, so stb's buffer can be freed at once.
    const Picture picture(std::vector<unsigned char>(pixels, pixels + width * height * 4), width);
    stbi_image_free(pixels);
    // 1200 by 400 is the plot's size when no --plot-size is given.
    EXPECT_EQ(width, 1200);
    EXPECT_EQ(height, 400);

    ExpectALoneRedSpikeAt(picture, 0.6);
}

#ifndef _WIN32
// The formats beyond WAV that the Linux host reads through libsndfile, made
// and read back with libsndfile itself.
std::vector<short> WriteWithSndfile(const std::string& path, int format) {
    // Full scale is 32768, so 16384 is the same step to 0.5 at frame 4410 as in KnownSignal. The
    // right channel is a sawtooth from -1000 to 999, whose largest jump is under 2000, or about
    // 0.06, so the left channel has the larger slew.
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
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // an empty vector returned.
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr) return {};
    // The count is in frames: 44100 frames are 88200 shorts.
    sf_writef_short(file, samples.data(), 44100);
    sf_close(file);
    return samples;
}

std::vector<short> ReadWithSndfile(const std::string& path, int& format) {
    // libsndfile wants the format field zero when it opens a file for reading, except for raw
    // files, and fills the structure in itself.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
    if (file == nullptr) return {};
    std::vector<short> samples(static_cast<size_t>(info.frames * info.channels));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    // Set only once the file has been opened, so a caller that starts with 0 sees 0 for a file
    // that could not be read.
    format = info.format;
    return samples;
}

// The output's format follows its extension: the input's own when it names
// the input's container, else that of the extension with the same samples.
TEST(FileThroughPluginSndfile, OutputsComeOutInTheFormatOfTheirExtension) {
    const struct {
        const char* input;
        int inputFormat;
        const char* output;
        int outputFormat;
    } cases[] = {
        {"known.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "out-known.flac",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"known.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "out-known.aif",
         SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"known-sf.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out-known.flac",
         SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"known-sf.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "out-known.AIFF",
         SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"known.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "out-known.wav",
         SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    };
    for (const auto& c : cases) {
        const std::vector<short> written = WriteWithSndfile(c.input, c.inputFormat);
        const HostRun run = RunHost(std::string(c.input) + " --output " + c.output);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("left:  largest slew 0.50000 at frame 4410"), std::string::npos)
            << run.out;
        int outputFormat = 0;
        // This call fills outputFormat in, so it must come before the line that compares it.
        EXPECT_EQ(ReadWithSndfile(c.output, outputFormat), written) << c.output;
        EXPECT_EQ(outputFormat, c.outputFormat) << c.input << " to " << c.output;
    }
}

// A FLAC file cut short: its decoder loses sync at the cut, and the frames
// it gave before are analysed and written, with the decoder's word.
TEST(FileThroughPluginSndfile, RunsACutFlacAsFarAsItDecodes) {
    const std::vector<short> written =
        WriteWithSndfile("cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const std::string whole = ReadFile("cut.flac");
    // Half the file's bytes, not half its frames: how many frames that is depends on the
    // compression, so the checks below take the count from the output.
    WriteFile("cut.flac", whole.substr(0, whole.size() / 2));
    const HostRun run = RunHost("cut.flac --output cut-out.wav");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("left:  largest slew 0.50000 at frame 4410"), std::string::npos);
    int format = 0;
    const std::vector<short> decoded = ReadWithSndfile("cut-out.wav", format);
    // The size counts both channels, so this asks for more than 4410 frames: the step has to lie
    // before the cut for its slew to be found.
    ASSERT_GT(decoded.size(), 2u * 4410);
    // This also keeps the std::equal below in bounds, since it reads as many elements of "written"
    // as "decoded" has.
    ASSERT_LT(decoded.size(), written.size());
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), written.begin()));
    EXPECT_EQ(run.err,
              "mvhost: cut.flac: warning: cut short: " + std::to_string(decoded.size() / 2) +
                  " frames read of 44100 declared (Error : flac decoder lost sync)\n");
}
#endif

namespace fs = std::filesystem;

// Every file under a folder with its bytes (a link's or a special file's
// kind instead), to tell that a run touched nothing there.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        // symlink_status looks at the entry itself; status would follow a link and report its
        // target's kind. A special file is never opened, because reading a FIFO that has no writer
        // would block the test.
        const fs::file_status status = fs::symlink_status(entry.path());
        std::string content = "folder";
        if (fs::is_symlink(status))
            content = "link to " + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status))
            content = ReadFile(entry.path().string());
        else if (!fs::is_directory(status))
            content = "special";
        // The generic form has forward slashes on both systems.
        files[entry.path().generic_string()] = content;
    }
    return files;
}

// The files the cases below point at, in a folder of their own.
void MakeBadCaseFolder(const std::string& folder) {
    const WavFormat format{"pcm16", 16, false, false};
    std::error_code ignored;  // the read-only file of an earlier run may be gone
    // An earlier run leaves readonly.wav without write permission, and Windows does not delete
    // such a file, so the permission comes back before remove_all. On a first run there is no
    // file; the error_code form then reports that instead of throwing.
    fs::permissions(folder + "/readonly.wav", fs::perms::owner_write, fs::perm_options::add,
                    ignored);
    fs::remove_all(folder);
    fs::create_directories(folder + "/sub");
    const std::string good = WavBytes(format, 2, 44100, KnownSignal(format, 2, 44100));
    WriteFile(folder + "/good.wav", good);
    WriteFile(folder + "/readonly.wav", good);
    fs::permissions(folder + "/readonly.wav",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    WriteFile(folder + "/text.wav", "This is a text file, not audio.\n");
    WriteFile(folder + "/three.wav", WavBytes(format, 3, 44100, KnownSignal(format, 3, 44100)));
    WriteFile(folder + "/not-a-plugin.bin", "This is a text file, not a plug-in.\n");
    // A copy, so that the case which names the plug-in as its own output does not put the built
    // one at risk.
    fs::copy_file(MV_PLUGIN_FILE_NAME, folder + "/the-plugin.bin");
#ifndef _WIN32
    // The link's target is relative to the link's own folder. It exists and has known bytes, so a
    // write through the link would show up in the Snapshot.
    WriteFile(folder + "/target.wav", "what the link points to\n");
    fs::create_symlink("target.wav", folder + "/link.wav");
    mkfifo((folder + "/fifo.wav").c_str(), 0666);
#endif
}

std::string Replaced(std::string text, const std::string& folder) {
    // The search goes on from the start of the replacement, so the folder's name must not contain
    // "{F}" itself, or this would not end.
    for (size_t at = text.find("{F}"); at != std::string::npos; at = text.find("{F}", at))
        text.replace(at, 3, folder);
    return text;
}

// The name is used twice: as the test's name and, after "bad-", as the folder, so each case works
// on files of its own. Fields left out at the end take the defaults below.
struct BadCase {
    const char* name;
    const char* arguments;         // {F}: the case's folder
    const char* named;             // what the error line must say
    const char* plugin = nullptr;  // nullptr: the built plug-in
    // Put before the command; a run with one describes the plug-in first.
    const char* environment = "";
};

class BadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadInput, FailsWithOneLineAndTouchesNothing) {
    const BadCase& c = GetParam();
    const std::string folder = std::string("bad-") + c.name;
    MakeBadCaseFolder(folder);
    // Taken after the folder is made and before the run. The comparison at the end then finds a
    // file that was added, removed or changed, in the folder or in "sub".
    const std::map<std::string, std::string> before = Snapshot(folder);

    const std::string plugin =
        c.plugin != nullptr ? Replaced(c.plugin, folder) : MV_PLUGIN_FILE_NAME;
    const HostRun run = RunHost(Replaced(c.arguments, folder), plugin.c_str(), c.environment);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    // Without an environment text the run has to fail before it prints anything to standard
    // output.
    if (c.environment[0] == '\0') {
        EXPECT_EQ(run.out, "");
    }
    // The first line end must be the last character. For an empty text both sides are npos and
    // agree; the next check, that the text starts with "mvhost: ", is what rejects that.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_EQ(run.err.rfind("mvhost: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(Replaced(c.named, folder)), std::string::npos) << run.err;
    // Windows's own text for a file that is no loadable module contains "%1" as a place for the
    // file's name, which has to be filled in or replaced before the user sees it.
    EXPECT_EQ(run.err.find("%1"), std::string::npos) << run.err;
    EXPECT_TRUE(Snapshot(folder) == before) << "the run changed " << folder;
}

// Several cases put a valid input beside the bad word: "missing_among_many" lists good.wav first
// and still expects nothing in "sub", so all inputs must be checked before the first output is
// written. "output_dir_is_inputs_folder" fails because the output would get the input's own name,
// {F}/good.wav.
const BadCase kBadCases[] = {
    {"text_named_wav", "{F}/text.wav", "{F}/text.wav"},
    {"missing_input", "{F}/no-such.wav --output {F}/out.wav", "{F}/no-such.wav"},
    {"three_channels", "{F}/three.wav", "3 channels"},
    {"missing_among_many", "{F}/good.wav {F}/no-such.wav --output-dir {F}/sub", "{F}/no-such.wav"},
    {"plugin_not_loadable", "{F}/good.wav", "{F}/not-a-plugin.bin", "{F}/not-a-plugin.bin"},
    {"output_folder_missing", "{F}/good.wav --output {F}/no-such/out.wav", "no-such"},
    {"output_dir_missing", "{F}/good.wav --output-dir {F}/no-such", "{F}/no-such"},
    {"output_read_only", "{F}/good.wav --output {F}/readonly.wav", "read-only"},
    {"output_is_input", "--input {F}/good.wav --output {F}/good.wav", "input"},
    {"output_is_the_plugin", "{F}/good.wav --render {F}/the-plugin.bin", "the plug-in",
     "{F}/the-plugin.bin"},
    {"output_dir_is_inputs_folder", "{F}/good.wav --output-dir {F}", "input"},
    {"output_is_a_folder", "{F}/good.wav --output {F}/sub", "folder"},
    {"one_path_two_outputs", "{F}/good.wav --output {F}/out.wav --render {F}/out.wav",
     "two outputs"},
    {"output_format_unknown", "{F}/good.wav --output {F}/out.xyz", "{F}/out.xyz"},
    {"output_with_two_inputs", "{F}/good.wav {F}/readonly.wav --output {F}/out.wav",
     "--output takes one input"},
    {"picture_folder_missing", "{F}/good.wav --render {F}/no-such/meter.png", "no-such"},
    {"plot_folder_missing", "{F}/good.wav --plot {F}/no-such/plot.png", "no-such"},
    {"plot_size_too_small", "{F}/good.wav --plot {F}/plot.png --plot-size 10x10", "--plot-size"},
    {"report_folder_missing", "{F}/good.wav --report json --report-file {F}/no-such/report.json",
     "no-such"},
    {"report_file_is_input", "{F}/good.wav --report csv --report-file {F}/good.wav", "input"},
    {"report_format_unknown", "{F}/good.wav --report xml", "--report"},
    {"fail_above_unknown", "{F}/good.wav --fail-above loud", "--fail-above"},
    {"float_and_double", "{F}/good.wav --float --double", "--float or --double"},
    {"seconds_over_a_day", "--seconds 1e9", "--seconds"},
    {"output_without_input", "--output {F}/out.wav", "--output"},
};
INSTANTIATE_TEST_SUITE_P(Cases, BadInput, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& param) {
                             return std::string(param.param.name);
                         });

// What only one system has.
const BadCase kSystemBadCases[] = {
#ifdef _WIN32
    {"windows_writes_wav_only", "{F}/good.wav --output {F}/out.flac", "WAV files only"},
    {"output_device", "{F}/good.wav --output CON.wav", "CON.wav: is a device"},
#else
    {"output_symlink", "{F}/good.wav --output {F}/link.wav", "symbolic link"},
    {"output_fifo", "{F}/good.wav --output {F}/fifo.wav", "FIFO"},
    // refused before the FIFO, which has no writer, is opened
    {"fifo_input_bad_output", "{F}/fifo.wav --output {F}/no-such/out.wav", "no-such"},
    {"output_device", "{F}/good.wav --output /dev/null", "/dev/null"},
    {"window_without_display", "--window {F}/window.png --seconds 0.1", "needs a display", nullptr,
     "env -u DISPLAY "},
#endif
};
// A second set of values for the same BadInput test, under a prefix of its own because the two
// sets live side by side.
INSTANTIATE_TEST_SUITE_P(System, BadInput, ::testing::ValuesIn(kSystemBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& param) {
                             return std::string(param.param.name);
                         });

// The known signal's left channel steps by 0.5 at 44.1 kHz: over both
// ceilings (0.2875 and 0.48125).
TEST(FailAbove, ExitsThreeWhenAChannelGoesOverTheCeilingOrValue) {
    const WavFormat format{"pcm16", 16, false, false};
    WriteFile("fail.wav", WavBytes(format, 2, 44100, KnownSignal(format, 2, 44100)));
    // One second of 16-bit stereo silence: 44100 frames of 4 zero bytes.
    WriteFile("quiet.wav", WavBytes(format, 2, 44100, std::string(44100 * 4, '\0')));
    // The limit is strict: a slew of 0.5 is over 0.49 but not over 0.5. One file over the limit is
    // enough for exit code 3, also when a quiet one comes before it, and without --fail-above the
    // same file gives 0.
    const struct {
        const char* arguments;
        int exitCode;
    } cases[] = {{"fail.wav", 0},
                 {"fail.wav --fail-above 1990", 3},
                 {"fail.wav --fail-above 1970", 3},
                 {"fail.wav --fail-above 0.49", 3},
                 {"fail.wav --fail-above 0.5", 0},
                 {"quiet.wav fail.wav --fail-above 1990", 3},
                 {"quiet.wav --fail-above 1970", 0}};
    for (const auto& c : cases) {
        const HostRun run = RunHost(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << ": " << run.err;
        // The message and exit code 3 must come together: each without the other fails.
        EXPECT_EQ(run.err.find("over --fail-above") != std::string::npos, c.exitCode == 3)
            << c.arguments << ": " << run.err;
    }
}

TEST(FileThroughPluginPicture, IsTheSameForEveryBlockSize) {
    const WavFormat format{"pcm16", 16, false, false};
    WriteFile("blocks.wav", WavBytes(format, 2, 44100, KnownSignal(format, 2, 44100)));
    std::string first;
    // None of these sizes divides 44100, so each run ends with a partial block: at 64 it has 4
    // frames (689 * 64 = 44096), at 1000 it has 100.
    for (const char* block : {"64", "512", "4096", "1000"}) {
        const std::string picture = std::string("blocks-") + block + ".png";
        const HostRun run = RunHost("blocks.wav --render " + picture + " --block " + block);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string bytes = ReadFile(picture);
        ASSERT_FALSE(bytes.empty());
        // The first picture is the reference for the others. The check for empty bytes above makes
        // sure that an empty "first" can only mean the first pass.
        if (first.empty()) first = bytes;
        EXPECT_TRUE(bytes == first) << "the picture at --block " << block << " differs";
    }
}

// Values a float cannot hold: only the double-precision routine passes them
// through unchanged, and it is the default for such files.
TEST(FileThroughPluginDoubles, SixtyFourBitFloatsComeBackBitForBit) {
    const WavFormat format{"double", 64, true, false};
    std::string data;
    // For instance 1.0 / 3 in frame 0 of the right channel has a 53-bit pattern that a float would
    // round. A tenth of a second is enough, since only the samples matter.
    for (int frame = 0; frame < 4410; ++frame) {
        PutSample(data, std::sin(frame * 0.1) / 3, format);
        PutSample(data, 1.0 / (frame + 3), format);
    }
    const std::string input = WavBytes(format, 2, 44100, data);
    WriteFile("doubles.wav", input);
    const HostRun run = RunHost("doubles.wav --output doubles-out.wav");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("in double precision"), std::string::npos) << run.out;
    ExpectSameSamples(input, ReadFile("doubles-out.wav"), data.size());

    ASSERT_EQ(RunHost("doubles.wav --output doubles-float.wav --float").exitCode, 0);
    // The last data.size() bytes are compared, so this counts on the --float output having 64-bit
    // samples as well: the precision of the processing changes, not the file's format.
    const std::string single = ReadFile("doubles-float.wav");
    EXPECT_FALSE(single.compare(single.size() - data.size(), data.size(), data) == 0)
        << "--float should round the samples to single precision";
}

// A file cut short runs as far as it goes and says how far that was; a
// file whose writer could not fill its sizes in (0xFFFFFFFF, as a stream's
// writer leaves them) declares what it holds.
TEST(FileThroughPluginTruncated, RunsWhatIsThereAndWarnsOnlyWhenCutShort) {
    const WavFormat format{"pcm16", 16, false, false};
    const std::string whole = WavBytes(format, 2, 44100, KnownSignal(format, 2, 44100));
    const std::string unfilled = WithSizesUnfilled(whole);
    const struct {
        // The header takes 44 bytes and a frame 4, so the cuts leave exactly 10000 and 30000
        // frames, both past the step at 4410. The first header still declares 44100 frames and
        // calls for the warning; the second declares nothing that could be missed.
        std::string bytes;
        const char* frames;
        const char* err;
    } cases[] = {
        {whole.substr(0, 44 + 4 * 10000), "44100 Hz, 10000 frames",
         "mvhost: cut.wav: warning: cut short: 10000 frames read of 44100 declared\n"},
        {unfilled.substr(0, 44 + 4 * 30000), "44100 Hz, 30000 frames", ""},
    };
    for (const auto& c : cases) {
        WriteFile("cut.wav", c.bytes);
        const HostRun run = RunHost("cut.wav");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_NE(run.out.find(c.frames), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("left:  largest slew 0.50000 at frame 4410"), std::string::npos);
    }
}

#ifndef _WIN32
// Inputs that can be read only once, front to back (a pipe, a FIFO, standard
// input): each is opened once, for the checks and the analysis together.
TEST(FileThroughPluginReadOnce, ReadsPipesAndFifosOnceAndWhole) {
    const WavFormat format{"pcm16", 16, false, false};
    const std::string data = KnownSignal(format, 2, 44100);
    const std::string whole = WavBytes(format, 2, 44100, data);
    WriteFile("once.wav", whole);
    WriteFile("once-cut.wav", whole.substr(0, 44 + 4 * 10000));
    const std::string unfilled = WithSizesUnfilled(whole);
    WriteFile("once-unfilled.wav", unfilled);
    WriteWithSndfile("once.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    WriteWithSndfile("once-unfilled.au", SF_FORMAT_AU | SF_FORMAT_PCM_16);
    std::string au = ReadFile("once-unfilled.au");
    // In an AU file the data size is the third 32-bit field, at byte 8, and all ones mean unknown.
    // Four equal bytes need no care for the byte order.
    au.replace(8, 4, "\xFF\xFF\xFF\xFF");  // the data size: unknown
    WriteFile("once-unfilled.au", au);
    std::remove("once.fifo");
    // mkfifo fails on a name that exists, hence the removal before it.
    ASSERT_EQ(mkfifo("once.fifo", 0666), 0);
    // The words before mvhost go in through RunHost's environment parameter. In the FIFO case cat
    // runs in the background and waits until mvhost opens the other end; once cat has finished
    // there is no writer left, so a second opening would block. The last case names as output the
    // file that standard input comes from.
    const struct {
        const char* before;  // the shell's words before mvhost
        const char* arguments;
        int exitCode;
        const char* says;  // on stdout, or on stderr when the run fails
        const char* warns = "";
    } cases[] = {
        {"cat once.wav | ", "/dev/stdin --output once-out.wav", 0, "44100 frames"},
        {"cat once.wav > once.fifo & ", "once.fifo --output once-out.wav", 0, "44100 frames"},
        {"", "- --output once-out.wav < once.wav", 0, "44100 frames"},
        {"cat once-cut.wav | ", "/dev/stdin", 0, "10000 frames",
         "mvhost: /dev/stdin: warning: cut short: 10000 frames read of 44100 declared\n"},
        // sample_rate, declared_frames (none), frames
        {"cat once-unfilled.wav | ", "/dev/stdin --report csv", 0, ",44100,,44100,"},
        {"cat once-unfilled.au | ", "/dev/stdin --report csv", 0, ",44100,,44100,"},
        {"cat once-unfilled.wav | ", "/dev/stdin --plot once.png", 2, "declares no length"},
        {"cat once.flac | ", "/dev/stdin", 2, "from a pipe or a device libsndfile reads only"},
        {"cat once.wav | ", "/dev/stdin /dev/stdin", 2, "read only once"},
        {"", "/dev/stdin --output once.wav < once.wav", 2, "is read by this run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + c.arguments);
        std::remove("once-out.wav");
        const HostRun run = RunHost(c.arguments, MV_PLUGIN_FILE_NAME, c.before);
        ASSERT_EQ(run.exitCode, c.exitCode) << run.err;
        if (c.exitCode != 0) {
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
            continue;
        }
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
        EXPECT_EQ(run.err, c.warns);
        // Only the cases that write once-out.wav read the whole file, so they alone can be
        // compared with it.
        if (std::string(c.arguments).find("once-out.wav") != std::string::npos)
            ExpectSameSamples(whole, ReadFile("once-out.wav"), data.size());
    }
    // The refused run above had this file as its output; it must still hold what was written at
    // the start.
    EXPECT_EQ(ReadFile("once.wav"), whole);
}
#else
// mmio finds a WAV file's chunks by seeking, so the Windows host reads files
// on disk only: a pipe or a device as input gets one line.
TEST(FileThroughPluginReadOnce, RefusesPipesAndDevices) {
    const char* const pipeName = "\\\\.\\pipe\\mvhost-test-input";
    // Outbound means that this side writes and the client reads, so the host could open the pipe
    // as an input. Nothing is ever written to it: a host that tried to read would wait, where the
    // expected one refuses at once.
    const HANDLE pipe = CreateNamedPipeA(pipeName, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 65536,
                                         65536, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    for (const char* input : {pipeName, "NUL"}) {
        const HostRun run = RunHost(input);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.err, std::string("mvhost: ") + input +
                               ": cannot read: a pipe or a device; on Windows mvhost reads WAV "
                               "files on disk only\n");
    }
    CloseHandle(pipe);
}
#endif

TEST(FileThroughPluginOutput, IsWrittenOnlyWhenAsked) {
    const WavFormat format{"pcm16", 16, false, false};
    fs::remove_all("measure-only");
    fs::create_directories("measure-only/out");
    WriteFile("measure-only/a.wav", WavBytes(format, 2, 44100, KnownSignal(format, 2, 44100)));
    // Another rate and channel count than a.wav, so one run has to change its setup between two
    // files.
    WriteFile("measure-only/b.wav", WavBytes(format, 1, 48000, KnownSignal(format, 1, 48000)));
    const std::map<std::string, std::string> before = Snapshot("measure-only");
    ASSERT_EQ(RunHost("measure-only/a.wav measure-only/b.wav").exitCode, 0);
    EXPECT_TRUE(Snapshot("measure-only") == before) << "a run without outputs wrote a file";

    // Inputs may come as plain arguments and by --input in one run. With two of them, one picture
    // name has to serve both, so each picture gets the input's name added: meter.png becomes
    // meter-a.png and meter-b.png.
    const HostRun run = RunHost(
        "measure-only/a.wav --input measure-only/b.wav --output-dir measure-only/out --render "
        "measure-only/out/meter.png --plot measure-only/out/plot.png --plot-size 800x300");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* name : {"a.wav", "b.wav", "meter-a.png", "meter-b.png"})
        EXPECT_TRUE(Exists(std::string("measure-only/out/") + name)) << name;
    for (const char* name : {"plot-a.png", "plot-b.png"}) {
        const std::string png = ReadFile(std::string("measure-only/out/") + name);
        // The bytes 16 to 23 are read below; a missing file would be empty.
        ASSERT_GE(png.size(), 24u) << name;
        std::string size;  // the header chunk's width and height, big-endian
        for (const std::uint32_t value : {800u, 300u})
            for (int shift = 24; shift >= 0; shift -= 8)
                size += static_cast<char>((value >> shift) & 0xFF);
        // 16 is the 8-byte signature plus the length and type of the first chunk. 800 is 00 00 03
        // 20 there and 300 is 00 00 01 2C.
        EXPECT_EQ(png.substr(16, 8), size) << name;
    }
    ExpectSameSamples(ReadFile("measure-only/b.wav"), ReadFile("measure-only/out/b.wav"),
                      48000 * 2);
}

#ifdef _WIN32
TEST(FileThroughPluginNames, TakeCharactersOutsideTheCodePage) {
    const WavFormat format{"pcm16", 16, false, false};
    const std::string name = "\xE6\x97\xA5\xE6\x9C\xAC";  // 日本 in UTF-8
    // u8path is needed because Windows reads a narrow string in an fs::path by the code page, not
    // as UTF-8.
    fs::path input = fs::u8path(name + ".wav");
    std::ofstream(input, std::ios::binary)
        << WavBytes(format, 2, 44100, KnownSignal(format, 2, 44100));
    fs::remove(fs::u8path(name + "-out.wav"));
    fs::remove(fs::u8path(name + ".png"));
    // copy_file fails when the target exists, so the copy of an earlier run is removed first.
    fs::remove(fs::u8path(name + ".dll"));
    fs::copy_file(MV_PLUGIN_FILE_NAME, fs::u8path(name + ".dll"));
    const HostRun run = RunHost(name + ".wav --output " + name + "-out.wav --render " + name +
                                    ".png --plot " + name + "-plot.png",
                                (name + ".dll").c_str());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The host must write the name to its output in UTF-8 as well, for these bytes to be found.
    EXPECT_NE(run.out.find("input:  " + name + ".wav: WAV"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(fs::u8path(name + "-out.wav")));
    EXPECT_TRUE(fs::exists(fs::u8path(name + ".png")));
    EXPECT_TRUE(fs::exists(fs::u8path(name + "-plot.png")));
}
#else
// A run stopped by SIGTERM or Ctrl-C leaves no partial output behind.
TEST(FileThroughPluginInterrupt, RemovesThePartialFile) {
    const WavFormat format{"pcm16", 16, false, false};
    fs::remove_all("interrupted");
    fs::create_directories("interrupted");
    // 120 seconds of 16-bit mono, about 10.6 MB, and blocks of only 64 frames keep the run going
    // long enough to be caught while its partial output exists.
    WriteFile("interrupted/long.wav",
              WavBytes(format, 1, 44100, std::string(44100 * 2 * 120, 'x')));
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        const char* argv[] = {kHost,
                              MV_PLUGIN_FILE_NAME,
                              "interrupted/long.wav",
                              "--output",
                              "interrupted/out.wav",
                              "--render",
                              "interrupted/out.png",
                              "--plot",
                              "interrupted/plot.png",
                              "--block",
                              "64",
                              nullptr};
        pid_t child = 0;
        // Started directly, without a shell between, so that the signal reaches mvhost itself and
        // waitpid reports how mvhost ended. posix_spawn does not change the arguments; the cast
        // only meets its older signature.
        ASSERT_EQ(posix_spawn(&child, kHost, nullptr, nullptr, const_cast<char**>(argv), environ),
                  0);
        bool sawPartial = false;
        // Looks twenty thousand times with 500 microseconds between, at least ten seconds in all,
        // and stops at the first name with ".partial-" in it. Signalling earlier would prove
        // nothing, as there would be no file to remove.
        for (int wait = 0; wait < 20000 && !sawPartial; ++wait) {
            for (const fs::directory_entry& entry : fs::directory_iterator("interrupted"))
                sawPartial |=
                    entry.path().filename().string().find(".partial-") != std::string::npos;
            usleep(500);
        }
        // An EXPECT and not an ASSERT, so that the child is still signalled and waited for when
        // the partial file never showed.
        EXPECT_TRUE(sawPartial) << "the run ended before it could be interrupted";
        kill(child, signalNumber);
        int status = 0;
        waitpid(child, &status, 0);
        // The process must end by the signal itself and not by an ordinary exit code, so that
        // whoever started it can tell it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber);
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::directory_iterator("interrupted"))
            left.push_back(entry.path().filename().string());
        // Neither partial nor finished outputs may remain. The second signal's round starts in
        // this same folder and relies on that.
        EXPECT_EQ(left, std::vector<std::string>{"long.wav"});
    }
}
#endif
}  // namespace
}  // namespace mv::test
