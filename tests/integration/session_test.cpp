// What the host hears from the plug-in over its life, and the audio it gets
// back.

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "plugin_fixture.h"

namespace mv::test {
namespace {

// The processor's flush-to-zero mode, which many hosts set while they
// process (with denormals read as zero on x86), if asked for, for the life
// of the object.
class FlushingDenormals {
public:
#if defined(__SSE__)
    explicit FlushingDenormals(bool on) : saved(_mm_getcsr()) {
        if (on) _mm_setcsr(saved | kFlushToZero | kDenormalsAreZero);
    }
    ~FlushingDenormals() {
        _mm_setcsr(saved);
    }

private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    unsigned saved;
#elif defined(__aarch64__)
    explicit FlushingDenormals(bool on) : saved(__builtin_aarch64_get_fpcr()) {
        if (on) __builtin_aarch64_set_fpcr(saved | kFlushToZero);
    }
    ~FlushingDenormals() {
        __builtin_aarch64_set_fpcr(saved);
    }

private:
    static constexpr unsigned kFlushToZero = 1u << 24;
    unsigned saved;
#endif
};

void ExpectOnlyQueries(const std::vector<host::HostRequest>& requests, const char* when) {
    for (const host::HostRequest& r : requests)
        EXPECT_TRUE(IsQuery(r.opcode)) << when << " sent " << Describe(requests);
}

TEST_F(NewPlugin, EveryResumeAsksForMidi) {
    host.startLikeARealHost(44100.0f, 512);
    const auto atStart = host.requests(audioMasterWantMidi);
    ASSERT_EQ(atStart.size(), 1u) << Describe(host.requests());
    EXPECT_EQ(atStart[0].value, 1);

    for (int round = 0; round < 3; ++round) {
        host.clearRequests();
        host.suspend();
        ExpectOnlyQueries(host.requests(), "suspend");

        host.clearRequests();
        host.dispatch(effMainsChanged, 0, 1);
        const auto wants = host.requests(audioMasterWantMidi);
        ASSERT_EQ(wants.size(), 1u) << "round " << round << ": " << Describe(host.requests());
        EXPECT_EQ(wants[0].value, 1);
        EXPECT_FALSE(wants[0].nullEffect);
    }

    host.suspend();
    host.clearRequests();
    host.close();
    ExpectOnlyQueries(host.requests(), "close");
}

// The test signal: a sine, with a jump, quiet and signalling NaNs,
// infinities, denormals, the largest finite values and a negative zero in
// it, which pass through unchanged like every other sample.
template <typename T>
void FillSignal(host::ChannelBuffers<T>& buffers, int offset) {
    for (int c = 0; c < buffers.channels(); ++c)
        for (int i = 0; i < buffers.frames(); ++i)
            buffers.channel(c)[i] = T(0.5 * std::sin(0.01 * (i + offset) * (c + 1)));
    const T edgeValues[] = {T(1),
                            T(-1),
                            std::numeric_limits<T>::quiet_NaN(),
                            std::numeric_limits<T>::infinity(),
                            -std::numeric_limits<T>::infinity(),
                            std::numeric_limits<T>::denorm_min(),
                            T(-0.0),
                            std::numeric_limits<T>::signaling_NaN(),
                            -std::numeric_limits<T>::min() / 3,
                            std::numeric_limits<T>::max(),
                            std::numeric_limits<T>::lowest(),
                            -std::numeric_limits<T>::signaling_NaN()};
    int i = 0;
    for (T value : edgeValues) {
        if (i >= buffers.frames()) break;
        buffers.channel(i % buffers.channels())[i] = value;
        ++i;
    }
}

template <typename T>
bool SameBits(const host::ChannelBuffers<T>& a, const host::ChannelBuffers<T>& b) {
    if (a.frames() == 0) return true;
    for (int c = 0; c < a.channels(); ++c)
        if (std::memcmp(a.channel(c), b.channel(c), sizeof(T) * size_t(a.frames())) != 0)
            return false;
    return true;
}

struct AudioCase {
    const char* name;
    bool doublePrecision;
    bool inPlace;
    bool timeInfo;
    bool flushDenormals = false;  // the host runs with flush-to-zero and denormals-are-zero
};

void PrintTo(const AudioCase& c, std::ostream* os) {
    *os << c.name;
}

class Audio : public RunningPlugin, public ::testing::WithParamInterface<AudioCase> {
protected:
    template <typename T>
    void Run(int frames, int blocks) {
        const AudioCase& c = GetParam();
        for (int block = 0; block < blocks; ++block) {
            host::ChannelBuffers<T> in(2, frames), expected(2, frames), out(2, frames);
            FillSignal(in, block * frames);
            FillSignal(expected, block * frames);
            host::ChannelBuffers<T>& target = c.inPlace ? in : out;
            {
                const FlushingDenormals flushing(c.flushDenormals);
                if constexpr (std::is_same_v<T, double>)
                    host.processDouble(in.data(), target.data(), frames);
                else
                    host.processFloat(in.data(), target.data(), frames);
            }
            ASSERT_TRUE(SameBits(target, expected)) << c.name << ", block " << block;
        }
    }
};

TEST_P(Audio, PassesThroughUnchanged) {
    if (!GetParam().timeInfo) host.setNoTimeInfo();
    // Empty, single-frame, announced, odd and longer-than-announced blocks.
    for (int frames : {0, 1, 512, 37, 4096}) {
        if (GetParam().doublePrecision)
            Run<double>(frames, 2);
        else
            Run<float>(frames, 2);
    }

    // Every block asks for host time in the order of its block section: time
    // signature, playing, recording, position.
    const std::vector<VstIntPtr> perBlock = {kVstTempoValid | kVstTimeSigValid,
                                             kVstTransportPlaying, kVstTransportRecording,
                                             kVstPpqPosValid};
    const auto asked = host.requests(audioMasterGetTime);
    ASSERT_EQ(asked.size(), 10 * perBlock.size()) << Describe(asked);
    for (size_t i = 0; i < asked.size(); ++i)
        EXPECT_EQ(asked[i].value, perBlock[i % perBlock.size()]) << "request " << i;
}

INSTANTIATE_TEST_SUITE_P(
    , Audio,
    ::testing::Values(AudioCase{"Float", false, false, true},
                      AudioCase{"FloatInPlace", false, true, true},
                      AudioCase{"FloatNoHostTime", false, false, false},
                      AudioCase{"FloatFlushingDenormals", false, false, true, true},
                      AudioCase{"Double", true, false, true},
                      AudioCase{"DoubleInPlace", true, true, true},
                      AudioCase{"DoubleNoHostTime", true, false, false},
                      AudioCase{"DoubleFlushingDenormals", true, true, true, true}),
    [](const ::testing::TestParamInfo<AudioCase>& p) { return std::string(p.param.name); });

// What Ardour does on these machines: open, ask version, names, category and
// several canDo texts, process 1024-frame blocks at 48 kHz with the transport
// running, save the state, stop and close.
TEST_F(NewPlugin, SessionLikeArdour) {
    host.dispatch(effOpen);
    EXPECT_EQ(host.dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(host.dispatchText(effGetEffectName).text, std::string(kFullName, 32));
    EXPECT_EQ(host.dispatchText(effGetVendorString).text, "VARNHOLME");
    EXPECT_EQ(host.dispatchText(effGetProductString).text, kFullName);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), 0);
    for (const char* text : {"bypass", "receiveVstEvents", "receiveVstMidiEvent",
                             "midiProgramNames", "sendVstEvents"}) {
        std::string t = text;
        host.dispatch(effCanDo, 0, 0, t.data());
    }
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    host.dispatch(effSetBlockSize, 0, 1024);
    host.dispatch(effMainsChanged, 0, 1);
    host.dispatch(effStartProcess);

    VstTimeInfo time = host.timeInfo();
    time.sampleRate = 48000.0;
    time.flags |= kVstTransportPlaying;
    host.setTimeInfo(time);
    host::ChannelBuffers<float> in(2, 1024), out(2, 1024);
    for (int block = 0; block < 50; ++block) {
        FillSignal(in, block * 1024);
        host.processFloat(in.data(), out.data(), 1024);
    }
    EXPECT_FALSE(host.requests(audioMasterGetTime).empty())
        << "the plug-in never asked for host time while the transport ran";

    void* data = nullptr;
    EXPECT_EQ(host.dispatch(effGetChunk, 0, 0, &data), 260);
    host.dispatch(effStopProcess);
    host.suspend();
    host.close();
    EXPECT_EQ(host.effect(), nullptr);
}

}  // namespace
}  // namespace mv::test
