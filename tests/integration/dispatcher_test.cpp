// What a host reads from the AEffect record and the dispatcher.

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "plugin_fixture.h"

namespace mv::test {
namespace {

using Record = NewPlugin;

TEST_F(Record, HoldsTheDeclaredShape) {
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, 0);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->uniqueID, 6248);
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->initialDelay, 0);
    EXPECT_EQ(effect->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks |
                                 effFlagsCanDoubleReplacing);
    EXPECT_EQ(effect->flags, 4145);
    EXPECT_NE(effect->object, nullptr);
    EXPECT_NE(effect->dispatcher, nullptr);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_NE(effect->processDoubleReplacing, nullptr);
    EXPECT_NE(effect->setParameter, nullptr);
    EXPECT_NE(effect->getParameter, nullptr);
    EXPECT_EQ(effect->resvd1, 0);
    EXPECT_EQ(effect->resvd2, 0);
    const char zeros[sizeof effect->future] = {};
    EXPECT_EQ(std::memcmp(effect->future, zeros, sizeof zeros), 0);
}

struct NumberCase {
    const char* what;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    VstIntPtr answer;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.what;
}

class Numbers : public RunningPlugin, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(Numbers, Answer) {
    const NumberCase& c = GetParam();
    EXPECT_EQ(host.dispatch(c.opcode, c.index, c.value), c.answer) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    , Numbers,
    ::testing::Values(NumberCase{"VstVersion", effGetVstVersion, 0, 0, 2400},
                      NumberCase{"PlugCategory", effGetPlugCategory, 0, 0, 0},
                      NumberCase{"TailSize", effGetTailSize, 0, 0, 0},
                      NumberCase{"Program", effGetProgram, 0, 0, 0},
                      NumberCase{"VendorVersion", effGetVendorVersion, 0, 0, 1000},
                      NumberCase{"BypassOn", effSetBypass, 0, 1, 0},
                      NumberCase{"BypassOff", effSetBypass, 0, 0, 0},
                      NumberCase{"Automatable0", effCanBeAutomated, 0, 0, 1},
                      NumberCase{"AutomatableMinus1", effCanBeAutomated, -1, 0, 1},
                      NumberCase{"Automatable1000", effCanBeAutomated, 1000, 0, 1}),
    [](const ::testing::TestParamInfo<NumberCase>& p) { return std::string(p.param.what); });

using Programs = RunningPlugin;

TEST_F(Programs, OnlyProgramZeroExists) {
    host.dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(host.dispatch(effGetProgram), 0);
    host.dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(host.dispatch(effGetProgram), 0);
}

// Each name request writes at most its limit and a zero into the host buffer.
using Names = RunningPlugin;

TEST_F(Names, VendorString) {
    GuardedBuffer buffer(kVstMaxVendorStrLen + 1);
    EXPECT_EQ(host.dispatch(effGetVendorString, 0, 0, buffer.data()), 1);
    EXPECT_EQ(buffer.text(), "VARNHOLME");
    EXPECT_TRUE(buffer.guardsIntact());
}

TEST_F(Names, EffectNameIsCutTo32) {
    GuardedBuffer buffer(kVstMaxEffectNameLen + 1);
    EXPECT_EQ(host.dispatch(effGetEffectName, 0, 0, buffer.data()), 1);
    EXPECT_EQ(buffer.text(), "VARNHOLME - Morrowvantage - 2026");
    EXPECT_EQ(buffer[32], '\0');
    EXPECT_TRUE(buffer.guardsIntact());
}

TEST_F(Names, ProductStringIsWhole) {
    GuardedBuffer buffer(kVstMaxProductStrLen + 1);
    EXPECT_EQ(host.dispatch(effGetProductString, 0, 0, buffer.data()), 1);
    EXPECT_EQ(buffer.text(), kFullName);
    EXPECT_EQ(buffer.text().size(), 36u);
    EXPECT_TRUE(buffer.guardsIntact());
}

TEST_F(Names, ProgramNameIsCutTo24) {
    GuardedBuffer buffer(kVstMaxProgNameLen + 1);
    host.dispatch(effGetProgramName, 0, 0, buffer.data());
    EXPECT_EQ(buffer.text(), "VARNHOLME - Morrowvantag");
    EXPECT_EQ(buffer[24], '\0');
    EXPECT_TRUE(buffer.guardsIntact());
}

TEST_F(Names, ProgramNameCanBeReplaced) {
    struct Case {
        std::string given, readBack;
    };
    const std::string longName = "A program name well beyond the limit of 24";
    for (const Case& c :
         {Case{"Live set", "Live set"}, Case{"", ""}, Case{longName, longName.substr(0, 24)}}) {
        std::vector<char> text(c.given.begin(), c.given.end());
        text.push_back('\0');
        host.dispatch(effSetProgramName, 0, 0, text.data());
        GuardedBuffer buffer(kVstMaxProgNameLen + 1);
        host.dispatch(effGetProgramName, 0, 0, buffer.data());
        EXPECT_EQ(buffer.text(), c.readBack) << "after setting \"" << c.given << '"';
        EXPECT_TRUE(buffer.guardsIntact()) << "after setting \"" << c.given << '"';
    }
}

TEST_F(Names, IndexedProgramNameIsNotWritten) {
    GuardedBuffer buffer(kVstMaxProgNameLen + 1);
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, 0, -1, buffer.data()), 0);
    EXPECT_TRUE(buffer.unchanged());
}

// The plug-in declares no parameters; a host asking anyway gets nothing
// beyond the 8 characters and a zero of a parameter text.
TEST_F(Names, ParameterTextsOfMissingParameters) {
    for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
        for (VstInt32 index : {0, -1, 1000}) {
            GuardedBuffer buffer(kVstMaxParamStrLen + 1);
            host.dispatch(opcode, index, 0, buffer.data());
            EXPECT_TRUE(buffer.guardsIntact()) << "opcode " << opcode << " index " << index;
            if (!buffer.unchanged()) {
                EXPECT_GE(buffer.firstZero(), 0) << "opcode " << opcode << " index " << index;
                EXPECT_LE(buffer.firstZero(), 8) << "opcode " << opcode << " index " << index;
            }
        }
    }
}

using CanDo = RunningPlugin;

TEST_F(CanDo, OnlyReceivingMidiEventsIsClaimed) {
    struct Case {
        const char* text;
        VstIntPtr answer;
    };
    for (const Case& c : {Case{"receiveVstMidiEvent", 1}, Case{"receiveVstEvents", -1},
                          Case{"sendVstMidiEvent", -1}, Case{"ReceiveVstMidiEvent", -1},
                          Case{"receiveVstMidiEvents", -1}, Case{"bypass", -1}, Case{"", -1}}) {
        std::string text = c.text;
        EXPECT_EQ(host.dispatch(effCanDo, 0, 0, text.data()), c.answer) << '"' << c.text << '"';
    }
}

TEST_F(CanDo, NullTextIsNoCrash) {
    const VstIntPtr answer = host.dispatch(effCanDo, 0, 0, nullptr);
    EXPECT_TRUE(answer == -1 || answer == 0) << answer;
}

// A host's event list: the header, then room for as many pointers as it has.
struct EventList {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[4];
};
static_assert(offsetof(EventList, events) == offsetof(VstEvents, events));

TEST_F(RunningPlugin, TakesMidiAndSkipsSysex) {
    VstMidiEvent notes[3] = {};
    const char status[3] = {char(0x90), char(0x80), char(0xB0)};
    for (int i = 0; i < 3; ++i) {
        notes[i].type = kVstMidiType;
        notes[i].byteSize = sizeof(VstMidiEvent);
        notes[i].deltaFrames = i * 10;
        notes[i].midiData[0] = status[i];
        notes[i].midiData[1] = 60;
        notes[i].midiData[2] = 100;
    }
    // Only the common header of a system-exclusive record: a plug-in that
    // skips it by its type reads no further.
    VstEvent sysex = {};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof(VstEvent);

    EventList list = {};
    list.numEvents = 4;
    list.events[0] = reinterpret_cast<VstEvent*>(&notes[0]);
    list.events[1] = &sysex;
    list.events[2] = reinterpret_cast<VstEvent*>(&notes[1]);
    list.events[3] = reinterpret_cast<VstEvent*>(&notes[2]);
    EXPECT_EQ(host.dispatch(effProcessEvents, 0, 0, &list), 1);

    host::ChannelBuffers<float> in(2, 64), out(2, 64);
    host.processFloat(in.data(), out.data(), 64);  // still runs after taking events
}

TEST_F(NewPlugin, EditorSizeIsKnownBeforeTheEditorOpens) {
    ERect* rect = nullptr;
    EXPECT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 400);
    EXPECT_EQ(rect->right, 400);
}

// A saved state right after the start: the marker -1000.0f, then 64 zero
// values.
class Chunk : public RunningPlugin, public ::testing::WithParamInterface<VstInt32> {};

TEST_P(Chunk, AfterStartIsMarkerAndZeros) {
    void* data = nullptr;
    const VstIntPtr bytes = host.dispatch(effGetChunk, GetParam(), 0, &data);
    ASSERT_EQ(bytes, 260);
    ASSERT_NE(data, nullptr);
    std::vector<unsigned char> expected(260, 0);
    expected[2] = 0x7A;
    expected[3] = 0xC4;
    const auto* got = static_cast<const unsigned char*>(data);
    EXPECT_EQ(std::vector<unsigned char>(got, got + 260), expected);
}

INSTANTIATE_TEST_SUITE_P(BankAndProgram, Chunk, ::testing::Values(0, 1));

std::vector<float> SavedValues(host::TestHost& host) {
    void* data = nullptr;
    const VstIntPtr bytes = host.dispatch(effGetChunk, 0, 0, &data);
    const auto* values = static_cast<const float*>(data);
    return bytes > 0 ? std::vector<float>(values, values + bytes / 4) : std::vector<float>();
}

TEST_F(RunningPlugin, ALoadedChunkSetsItsValuesAndLeavesTheRest) {
    std::vector<float> chunk = {-1000.0f, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(host.dispatch(effSetChunk, 0, VstIntPtr(chunk.size() * 4), chunk.data()), 44);
    std::vector<float> saved = SavedValues(host);
    ASSERT_EQ(saved.size(), 65u);
    for (size_t k = 1; k <= 10; ++k) EXPECT_EQ(saved[k], float(k)) << "value " << k;
    for (size_t k = 11; k <= 64; ++k) EXPECT_EQ(saved[k], 0.0f) << "value " << k;

    // Without the marker nothing changes; a shorter chunk leaves the tail.
    std::vector<float> noMarker = {1000.0f, 9, 9};
    host.dispatch(effSetChunk, 0, VstIntPtr(noMarker.size() * 4), noMarker.data());
    std::vector<float> shorter = {-1000.0f, 42};
    host.dispatch(effSetChunk, 1, VstIntPtr(shorter.size() * 4), shorter.data());
    saved = SavedValues(host);
    EXPECT_EQ(saved[1], 42.0f);
    EXPECT_EQ(saved[2], 2.0f);
}

TEST_F(RunningPlugin, BadChunkArgumentsAreRefusedWithoutHarm) {
    std::vector<unsigned char> garbage(100u << 20, 0xA5);
    float marker = -1000.0f;
    struct Case {
        void* data;
        VstIntPtr size;
    } cases[] = {{nullptr, 260},
                 {&marker, -4},
                 {&marker, 0},
                 {&marker, 3},
                 {garbage.data(), VstIntPtr(garbage.size())},
                 {&marker, VstIntPtr(1) << 40}};
    for (const Case& c : cases) host.dispatch(effSetChunk, 0, c.size, c.data);
    std::vector<float> fresh(65, 0.0f);
    fresh[0] = -1000.0f;
    EXPECT_EQ(SavedValues(host), fresh);
}

using Parameters = RunningPlugin;

TEST_F(Parameters, MissingParametersReadZeroAndIgnoreWrites) {
    void* data = nullptr;
    const VstIntPtr bytes = host.dispatch(effGetChunk, 0, 0, &data);
    const auto* raw = static_cast<const unsigned char*>(data);
    const std::vector<unsigned char> before = data != nullptr && bytes > 0
                                                  ? std::vector<unsigned char>(raw, raw + bytes)
                                                  : std::vector<unsigned char>();

    for (VstInt32 index : {0, 1, -1, 1000}) {
        EXPECT_EQ(host.getParameter(index), 0.0f) << "index " << index;
        host.setParameter(index, 0.75f);
        EXPECT_EQ(host.getParameter(index), 0.0f) << "index " << index << " after a write";
    }

    data = nullptr;
    const VstIntPtr bytesAfter = host.dispatch(effGetChunk, 0, 0, &data);
    raw = static_cast<const unsigned char*>(data);
    const std::vector<unsigned char> after = data != nullptr && bytesAfter > 0
                                                 ? std::vector<unsigned char>(raw, raw + bytesAfter)
                                                 : std::vector<unsigned char>();
    EXPECT_EQ(after, before) << "the saved state changed";
}

}  // namespace
}  // namespace mv::test
