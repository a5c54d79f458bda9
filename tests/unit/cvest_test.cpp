#include "shell/cvest.h"

#include <gtest/gtest.h>

#include <limits>

#include "cvest_probe.h"
#include "recording_runtime.h"
#include "shell/host_services.h"
#include "shell/vest_access.h"
#include "unit_host.h"

namespace {

// A runtime that tells when it is destroyed.
class WatchedRuntime : public RecordingRuntime {
public:
    explicit WatchedRuntime(bool* destroyed) : destroyed(destroyed) {}
    ~WatchedRuntime() override { *destroyed = true; }

private:
    bool* destroyed;
};

CVeST* MakeEffect(TestHost& host, TRunel* runtime) {
    CVeST* effect = HostVeST(host, runtime);
    runtime->HostEffect = effect;
    return effect;
}

VstMidiEvent Midi(unsigned char status) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.deltaFrames = 5;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = 60;
    event.midiData[2] = 100;
    return event;
}

}  // namespace

TEST(CVeST, AHostThatCannotHostGetsNothing) {
    TestHost host;
    host.setHostVersion(0);
    TRunel runtime;
    EXPECT_EQ(HostVeST(host, &runtime), nullptr);
    EXPECT_EQ(CreateVeST(&runtime, RuntimeCallbacks(), nullptr, 1, 0), nullptr);
}

TEST(CVeST, MidiEventsFillTheRingAndOtherEventsAreSkipped) {
    TestHost host;
    CVeST* effect = MakeEffect(host, new RecordingRuntime);
    VstMidiEvent notes[3] = {Midi(0x90), Midi(0x80), Midi(0xB0)};
    VstEvent sysex{};
    sysex.type = kVstSysExType;
    struct {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[5];
    } list{4,
           0,
           {reinterpret_cast<VstEvent*>(&notes[0]), &sysex, reinterpret_cast<VstEvent*>(&notes[1]),
            reinterpret_cast<VstEvent*>(&notes[2]), nullptr}};
    EXPECT_EQ(effect->processEvents(reinterpret_cast<VstEvents*>(&list)), 1);
    EXPECT_EQ(CVeSTProbe::MidiWrite(*effect), 3);

    VstInt32 delta = 0;
    unsigned char status = 0, data1 = 0, data2 = 0;
    EXPECT_EQ(VeSTReceiveMidi(effect, &delta, &status, &data1, &data2), 1);
    EXPECT_EQ(status, 0x90);
    EXPECT_EQ(delta, 5);
    EXPECT_EQ(data1, 60);
    EXPECT_EQ(data2, 100);
}

TEST(CVeST, AThousandUnreadEventsBringTheRingBackToEmpty) {
    TestHost host;
    CVeST* effect = MakeEffect(host, new RecordingRuntime);
    VstMidiEvent note = Midi(0x90);
    VstEvents list{1, 0, {reinterpret_cast<VstEvent*>(&note), nullptr}};
    for (int i = 0; i < 1000; ++i) {
        effect->processEvents(&list);
    }
    EXPECT_EQ(CVeSTProbe::MidiWrite(*effect), 0);
    unsigned char status = 1;
    EXPECT_EQ(VeSTReceiveMidi(effect, nullptr, &status, nullptr, nullptr), 0);
    EXPECT_EQ(status, 0);
}

TEST(CVeST, CanDoAnswersOnlyTheExactMidiText) {
    TestHost host;
    CVeST* effect = MakeEffect(host, new RecordingRuntime);
    struct Case {
        char text[32];
        VstInt32 expected;
    } cases[] = {{"receiveVstMidiEvent", 1},
                 {"receiveVstEvents", -1},
                 {"sendVstMidiEvent", -1},
                 {"ReceiveVstMidiEvent", -1},
                 {"", -1}};
    for (Case& c : cases) {
        EXPECT_EQ(effect->canDo(c.text), c.expected) << c.text;
    }
}

TEST(CVeST, ResumeAsksForMidiThenRunsInitAndSlider) {
    auto* runtime = new RecordingRuntime;
    TestHost host;
    CVeST* effect = MakeEffect(host, runtime);
    host.clearRequests();
    effect->dispatcher(effMainsChanged, 0, 1, nullptr, 0);
    const auto wantMidi = host.requests(audioMasterWantMidi);
    ASSERT_EQ(wantMidi.size(), 1u);
    EXPECT_EQ(wantMidi[0].value, 1);
    EXPECT_EQ(runtime->ran, (std::vector<std::string>{"init", "slider"}));
    effect->dispatcher(effMainsChanged, 0, 0, nullptr, 0);
    EXPECT_EQ(runtime->ran.size(), 2u);
}

TEST(CVeST, ANullEntryGetsTheNeutralAnswer) {
    TVeSTCallbacks none{};
    auto* runtime = new RecordingRuntime;
    TestHost host;
    CVeST* effect = HostVeST(host, runtime, 0, none);
    char text[33] = "unchanged";
    void* data = nullptr;
    EXPECT_FALSE(effect->getEffectName(text));
    EXPECT_EQ(effect->getVendorVersion(), 0);
    EXPECT_EQ(effect->getChunk(&data, false), 0);
    EXPECT_EQ(effect->setChunk(text, 8, false), 0);
    EXPECT_EQ(effect->getParameter(0), 0.0f);
    effect->getProgramName(text);
    EXPECT_STREQ(text, "unchanged");
    effect->resume();
    effect->processReplacing(nullptr, nullptr, 16);
    EXPECT_EQ(effect->getAeffect()->flags, effFlagsCanReplacing | effFlagsCanDoubleReplacing);
    host.close();
    delete runtime;  // without a destroy entry the effect leaves its runtime alone
}

TEST(CVeST, DestructionWithoutFontsStillDeletesTheRuntime) {
    bool destroyed = false;
    TestHost host;
    CVeST* effect = MakeEffect(host, new WatchedRuntime(&destroyed));
    EXPECT_TRUE(CVeSTProbe::FontCount(*effect) == 0);
    host.close();
    EXPECT_TRUE(destroyed);
}

TEST(CVeST, GetParameterNarrowsToTheNearestFloat) {
    auto* runtime = new RecordingRuntime;
    runtime->AddSlider(0, 10, 0.001);
    TestHost host;
    CVeST* effect = HostVeST(host, runtime, 1);
    runtime->SliderAt(1) = 3;
    EXPECT_EQ(effect->getParameter(0), 0.3f);
    AEffect* aeffect = effect->getAeffect();
    EXPECT_EQ(aeffect->getParameter(aeffect, 0), 0.3f);
    EXPECT_EQ(aeffect->getParameter(aeffect, 1), 0.0f);  // beyond the parameters
    EXPECT_EQ(aeffect->getParameter(aeffect, -1), 0.0f);
    aeffect->setParameter(aeffect, 5, 1.0f);
    EXPECT_EQ(runtime->SliderAt(1), 3);
}

namespace {

// An editor that keeps the last key code it was given.
class KeyEditor : public AEffEditor {
public:
    using AEffEditor::AEffEditor;
    bool onKeyDown(VstKeyCode& key) override {
        last = key;
        return true;
    }
    bool onKeyUp(VstKeyCode& key) override { return onKeyDown(key); }

    VstKeyCode last{};
};

}  // namespace

TEST(CVeST, KeyModifiersOutsideAByteOrNotFiniteBecomeNone) {
    TestHost host;
    CVeST* effect = MakeEffect(host, new RecordingRuntime);
    auto* editor = new KeyEditor(effect);
    delete effect->getEditor();
    effect->setEditor(editor);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float opt;
        unsigned char modifier;
    } cases[] = {{0.0f, 0},   {3.0f, 3},   {255.0f, 255}, {255.5f, 0},
                 {256.0f, 0}, {300.0f, 0}, {-1.0f, 0},    {-1e30f, 0},
                 {1e30f, 0},  {nan, 0},    {infinity, 0}, {-infinity, 0}};
    for (VstInt32 opcode : {effEditKeyDown, effEditKeyUp}) {
        for (const auto& c : cases) {
            editor->last = VstKeyCode{};
            EXPECT_EQ(effect->dispatcher(opcode, 'a', 37, nullptr, c.opt), 1);
            EXPECT_EQ(editor->last.character, 'a');
            EXPECT_EQ(editor->last.virt, 37);
            EXPECT_EQ(editor->last.modifier, c.modifier) << "opt " << c.opt;
        }
    }
}
