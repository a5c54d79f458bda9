#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "recording_runtime.h"
#include "runtime/paths.h"

namespace {

std::vector<std::uint8_t> Bytes(const void* data, std::int32_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

std::vector<float> MarkerAnd(std::vector<float> values) {
    values.insert(values.begin(), -1000.0f);
    return values;
}

std::int32_t Load(RecordingRuntime& runtime, const std::vector<float>& values) {
    return runtime.SetChunk(values.data(), static_cast<std::int32_t>(values.size() * 4), false);
}

}  // namespace

TEST(StateChunk, SaveIsTheMarkerAndTheStreamedValuesAsLittleEndianFloats) {
    RecordingRuntime runtime;
    runtime.SliderAt(1) = 0.1;  // not a float: it is rounded on the way
    void* data = nullptr;
    ASSERT_EQ(runtime.GetChunk(&data), 260);
    std::vector<std::uint8_t> bytes = Bytes(data, 260);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0x7A);
    EXPECT_EQ(bytes[3], 0xC4);
    float first;
    std::memcpy(&first, bytes.data() + 4, 4);
    EXPECT_EQ(first, 0.1f);
    EXPECT_EQ(runtime.StateStream().mode, TRunelFile::kWrite);
}

TEST(StateChunk, ASectionThatStreamsNothingSavesNothing) {
    RecordingRuntime runtime;
    runtime.streamedSliders = 0;
    void* data = &runtime;
    EXPECT_EQ(runtime.GetChunk(&data), 0);
    EXPECT_EQ(data, &runtime);
}

TEST(StateChunk, LoadRunsInitOnlyTheFirstTimeThenSerializeAndSlider) {
    RecordingRuntime runtime;
    EXPECT_EQ(Load(runtime, MarkerAnd({1, 2, 3})), 16);
    EXPECT_EQ(runtime.ran, (std::vector<std::string>{"init", "serialize", "slider"}));
    EXPECT_EQ(runtime.SliderAt(3), 3);
    EXPECT_EQ(runtime.SliderAt(4), 0);  // a short chunk leaves the rest
    runtime.ran.clear();
    Load(runtime, MarkerAnd({5}));
    EXPECT_EQ(runtime.ran, (std::vector<std::string>{"serialize", "slider"}));
    EXPECT_EQ(runtime.SliderAt(1), 5);
    EXPECT_EQ(runtime.SliderAt(2), 2);
    EXPECT_EQ(runtime.InitCount, 2);
}

TEST(StateChunk, SavedValuesComeBackAsSinglePrecision) {
    RecordingRuntime saver;
    for (int n = 1; n <= 64; ++n) {
        saver.SliderAt(n) = n * 1.1;
    }
    void* data = nullptr;
    std::int32_t size = saver.GetChunk(&data);
    std::vector<std::uint8_t> chunk = Bytes(data, size);
    RecordingRuntime loader;
    loader.SetChunk(chunk.data(), size, true);
    for (int n = 1; n <= 64; ++n) {
        EXPECT_EQ(loader.SliderAt(n), static_cast<double>(static_cast<float>(n * 1.1)));
    }
}

TEST(StateChunk, BadChunksChangeNothingAndReadNothingBeyondTheirSize) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> noMarker = {1000.0f, 1, 2};
    std::vector<float> nanFirst = {nan, 1, 2};
    struct Case {
        const char* what;
        const void* data;
        std::int32_t size;
    } cases[] = {
        {"null data", nullptr, 400},         {"negative size", noMarker.data(), -8},
        {"no marker", noMarker.data(), 12},  {"NaN first", nanFirst.data(), 12},
        {"three bytes", noMarker.data(), 3}, {"empty", noMarker.data(), 0},
    };
    for (const Case& c : cases) {
        RecordingRuntime runtime;
        runtime.SliderAt(1) = 9;
        EXPECT_EQ(runtime.SetChunk(c.data, c.size, false), c.size) << c.what;
        EXPECT_TRUE(runtime.ran.empty()) << c.what;
        EXPECT_EQ(runtime.SliderAt(1), 9) << c.what;
    }
}

TEST(StateChunk, TrailingBytesBeyondWholeValuesAreIgnored) {
    // A marker and one value, then two stray bytes; the buffer is exactly as
    // long as the size, so a read past it would show under the sanitizers.
    for (std::int32_t size : {4, 5, 6, 7, 10}) {
        std::vector<std::uint8_t> chunk(static_cast<std::size_t>(size), 0xAB);
        const float values[2] = {-1000.0f, 7.0f};
        std::memcpy(chunk.data(), values, std::min<std::size_t>(8, chunk.size()));
        RecordingRuntime runtime;
        runtime.SetChunk(chunk.data(), size, false);
        EXPECT_EQ(runtime.SliderAt(1), size >= 8 ? 7.0 : 0.0) << size;
    }
}

TEST(StateChunk, AHundredMebibytesOfGarbageIsTakenWithoutARun) {
    std::vector<std::uint8_t> garbage(100u << 20, 0x5A);
    RecordingRuntime runtime;
    EXPECT_EQ(runtime.SetChunk(garbage.data(), static_cast<std::int32_t>(garbage.size()), false),
              static_cast<std::int32_t>(garbage.size()));
    EXPECT_TRUE(runtime.ran.empty());
}

TEST(StateChunk, AHugeChunkIsReadInPlaceAndNothingOfItIsKept) {
    // 64 MiB: the marker, 64 values, and a tail that no section asks for.
    std::vector<float> chunk((64u << 20) / sizeof(float), 0.5f);
    chunk[0] = -1000.0f;
    for (int n = 1; n <= 64; ++n) {
        chunk[static_cast<std::size_t>(n)] = static_cast<float>(n);
    }
    RecordingRuntime runtime;
    auto size = static_cast<std::int32_t>(chunk.size() * sizeof(float));
    EXPECT_EQ(runtime.SetChunk(chunk.data(), size, false), size);
    EXPECT_EQ(runtime.SliderAt(64), 64);
    EXPECT_EQ(runtime.StateStream().position, 65);
    EXPECT_EQ(runtime.StateStream().data.capacity(), 0u);
    EXPECT_EQ(runtime.StateStream().hostChunk, nullptr);  // the host's block is its own again

    void* saved = nullptr;
    ASSERT_EQ(runtime.GetChunk(&saved), 260);
    EXPECT_LE(runtime.StateStream().data.capacity(), 128u);
    EXPECT_EQ(std::memcmp(saved, chunk.data(), 260), 0);
}

TEST(StateChunk, ASavedBlockStaysReadableAndUnchangedAcrossLoadsUntilTheNextSave) {
    RecordingRuntime runtime;
    for (int n = 1; n <= 64; ++n) {
        runtime.SliderAt(n) = n;
    }
    void* saved = nullptr;
    const std::int32_t size = runtime.GetChunk(&saved);
    ASSERT_EQ(size, 260);
    std::vector<std::uint8_t> copy(static_cast<const std::uint8_t*>(saved),
                                   static_cast<const std::uint8_t*>(saved) + size);
    for (int n = 1; n <= 64; ++n) {
        runtime.SliderAt(n) = 0;
    }
    // The host hands back the save's own block, then other states; a host may
    // still read the block it was given, so it is neither freed nor written.
    EXPECT_EQ(runtime.SetChunk(saved, size, false), size);
    EXPECT_EQ(runtime.SliderAt(1), 1);
    EXPECT_EQ(runtime.SliderAt(64), 64);
    const float other[2] = {-1000.0f, 5.0f};
    runtime.SetChunk(other, sizeof other, false);
    runtime.SetChunk(nullptr, 0, false);
    EXPECT_EQ(runtime.SliderAt(1), 5);
    EXPECT_EQ(std::memcmp(saved, copy.data(), copy.size()), 0);
}

TEST(FileChannels, AClosedNamedWriteChannelWritesOneBytePerValue) {
    std::string name = "mv-channel-test.bin";
    std::string path = ModulePath(name);
    std::remove(path.c_str());
    {
        RecordingRuntime runtime;
        TRunelFile& stream = runtime.StateStream();
        stream.name = name;
        stream.mode = TRunelFile::kWrite;
        for (double value : {65.0, 66.4, 322.0, -1.0}) {
            runtime.StreamValue(0, value);
        }
    }  // destruction closes the channel
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, (std::vector<char>{'A', 'B', 'B', '\xFF'}));
    file.close();
    std::remove(path.c_str());
}

TEST(FileChannels, AFileThatCannotBeCreatedIsSkipped) {
    RecordingRuntime runtime;
    TRunelFile& stream = runtime.StateStream();
    stream.name = "no-such-folder/deeper/file.bin";
    stream.mode = TRunelFile::kWrite;
    double value = 1;
    runtime.StreamValue(0, value);
    void* data = nullptr;
    EXPECT_EQ(runtime.GetChunk(&data), 260);  // closing skipped the file quietly
    EXPECT_TRUE(runtime.StateStream().name.empty());
}

TEST(FileChannels, StreamingFollowsTheMode) {
    RecordingRuntime runtime;
    double value = 3;
    runtime.StreamValue(0, value);  // closed: nothing
    runtime.StreamValue(7, value);  // no such channel: nothing
    EXPECT_TRUE(runtime.StateStream().data.empty());
    TRunelFile& stream = runtime.StateStream();
    stream.mode = TRunelFile::kRead;
    stream.data = {2.5f};
    runtime.StreamValue(0, value);
    EXPECT_EQ(value, 2.5);
    runtime.StreamValue(0, value = 8);  // used up: the variable keeps its value
    EXPECT_EQ(value, 8);
    EXPECT_EQ(stream.position, 1);
}
