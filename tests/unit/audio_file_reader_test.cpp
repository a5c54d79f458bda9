// mvhost's Linux reader against libsndfile's own reading of the same file:
// the same frames, and the same floats and doubles bit for bit, whether the
// reader converts the samples itself (16-bit PCM in little-endian files) or
// libsndfile does (the other formats), for whole files and files cut short.
#include "tools/os/audio_file.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

namespace mv::test {
namespace {

constexpr long kFrames = 5000;

struct FileCase {
    const char* name;
    int format;
    int channels;
    bool titled;   // a LIST chunk with a title after the samples
    int cutBytes;  // taken off the file's end: mid-sample, mid-frame
};

// Samples over the whole 16-bit range, both ends included.
std::vector<short> Samples(int channels) {
    std::vector<short> samples(static_cast<std::size_t>(kFrames) * channels);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<short>(static_cast<std::uint16_t>(i * 40503u));
    }
    samples[0] = -32768;
    samples[1] = 32767;
    return samples;
}

std::string WriteFile(const FileCase& c) {
    const std::string path =
        (std::filesystem::path(testing::TempDir()) / (std::string(c.name) + ".audio")).string();
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = c.channels;
    info.format = c.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (!file) return path;
    const std::vector<short> samples = Samples(c.channels);
    sf_writef_short(file, samples.data(), kFrames);
    if (c.titled) sf_set_string(file, SF_STR_TITLE, "a title after the samples");
    sf_close(file);
    if (c.cutBytes > 0) {
        std::filesystem::resize_file(path, std::filesystem::file_size(path) - c.cutBytes);
    }
    return path;
}

template <typename T>
std::vector<T> ReadWithLibsndfile(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (!file) return {};
    std::vector<T> samples(static_cast<std::size_t>(kFrames + 1) * info.channels);
    sf_count_t frames = 0;
    if constexpr (std::is_same_v<T, float>) {
        frames = sf_readf_float(file, samples.data(), kFrames + 1);
    } else {
        frames = sf_readf_double(file, samples.data(), kFrames + 1);
    }
    sf_close(file);
    samples.resize(static_cast<std::size_t>(frames) * info.channels);
    return samples;
}

template <typename T>
std::vector<T> ReadWithReader(const std::string& path, long chunkFrames) {
    host::AudioFileReader reader(path);
    EXPECT_TRUE(reader.ok()) << reader.error();
    std::vector<T> samples;
    std::vector<T> chunk(static_cast<std::size_t>(chunkFrames) * reader.channels());
    for (;;) {
        const long frames = reader.read(chunk.data(), chunkFrames);
        EXPECT_GE(frames, 0) << reader.error();
        if (frames <= 0) break;
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + frames * reader.channels());
    }
    return samples;
}

template <typename T>
void ExpectSameAsLibsndfile(const std::string& path) {
    const std::vector<T> expected = ReadWithLibsndfile<T>(path);
    ASSERT_FALSE(expected.empty());
    for (const long chunkFrames : {1L, 300L, 16384L}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunkFrames) + " frames");
        const std::vector<T> got = ReadWithReader<T>(path, chunkFrames);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i], expected[i]) << "sample " << i;
        }
    }
}

TEST(AudioFileReader, ReadsWhatLibsndfileReads) {
    const FileCase cases[] = {
        {"wav16_stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, false, 0},
        {"wav16_mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, false, 0},
        {"wavex16_stereo", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, false, 0},
        {"rf64_16_stereo", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2, false, 0},
        {"wav16_titled", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true, 0},
        {"wav16_cut_mid_sample", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, false, 1},
        {"wav16_cut_mid_frame", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, false, 2},
        {"aiff16_big_endian", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, false, 0},
        {"wav24_stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, false, 3},
        {"wav_float_stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, false, 0},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteFile(c);
        ExpectSameAsLibsndfile<float>(path);
        ExpectSameAsLibsndfile<double>(path);
    }
}

}  // namespace
}  // namespace mv::test
