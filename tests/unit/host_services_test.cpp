#include "shell/host_services.h"

#include <gtest/gtest.h>

#include <memory>

#include "runtime/callbacks.h"
#include "runtime/runel.h"
#include "shell/cvest.h"
#include "unit_host.h"

namespace {

struct ServicesFixture : ::testing::Test {
    void SetUp() override {
        effect.reset(CreateVeST(new TRunel, RuntimeCallbacks(), UnitHost::Callback, 1, 0));
        UnitHost::timeInfo = nullptr;
    }
    void TearDown() override { UnitHost::timeInfo = nullptr; }
    std::unique_ptr<CVeST> effect;
};

}  // namespace

TEST(HostServices, ANullEffectAnswersZeroAndTouchesNothing) {
    double tempo = 7;
    EXPECT_EQ(VeSTGetSampleRate(nullptr), 0.0f);
    EXPECT_EQ(VeSTGetBlockSize(nullptr), 0);
    EXPECT_EQ(VeSTIsPlaying(nullptr), 0);
    EXPECT_EQ(VeSTSetNumInputs(nullptr, 2), 0);
    EXPECT_EQ(VeSTGetTimeSignature(nullptr, &tempo, nullptr, nullptr), 0);
    EXPECT_EQ(tempo, 7);
    EXPECT_EQ(VeSTGetAEffect(nullptr), nullptr);
    EXPECT_EQ(VeSTGetRuntime(nullptr), nullptr);
    EXPECT_EQ(VeSTReceiveMidi(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(VeSTSendMidi(nullptr, 0, 0x90, 1, 2), 0);
}

TEST_F(ServicesFixture, DefaultsBeforeTheHostSetsRateAndBlockSize) {
    EXPECT_EQ(VeSTGetSampleRate(effect.get()), 44100.0f);
    EXPECT_EQ(VeSTGetBlockSize(effect.get()), 1024);
    EXPECT_EQ(VeSTSetNumInputs(effect.get(), 2), 1);
    EXPECT_EQ(VeSTGetNumInputs(effect.get()), 2);
    effect->dispatcher(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    effect->dispatcher(effSetBlockSize, 0, 256, nullptr, 0);
    EXPECT_EQ(VeSTGetSampleRate(effect.get()), 96000.0f);
    EXPECT_EQ(VeSTGetBlockSize(effect.get()), 256);
}

TEST_F(ServicesFixture, NoTimeInformationLeavesTheOutValuesAlone) {
    double tempo = 1, numerator = 2, denominator = 3;
    EXPECT_EQ(VeSTGetTempo(effect.get()), 0.0);
    EXPECT_EQ(VeSTGetTimeSignature(effect.get(), &tempo, &numerator, &denominator), 0);
    EXPECT_EQ(tempo + numerator + denominator, 6);
    EXPECT_EQ(VeSTIsRecording(effect.get()), 0);
    EXPECT_EQ(VeSTGetPpqPos(effect.get()), 0.0);
}

TEST_F(ServicesFixture, TimeFieldsAreReadWhateverTheValidityFlagsSay) {
    VstTimeInfo time{};
    time.tempo = 120;
    time.timeSigNumerator = 3;
    time.timeSigDenominator = 4;
    time.ppqPos = 8.5;
    time.barStartPos = 8;
    time.flags = kVstTransportPlaying;  // no validity bits at all
    UnitHost::timeInfo = &time;
    double tempo = 0, numerator = 0, denominator = 0;
    EXPECT_EQ(VeSTGetTimeSignature(effect.get(), &tempo, &numerator, &denominator), 1);
    EXPECT_EQ(tempo, 120);
    EXPECT_EQ(numerator, 3);
    EXPECT_EQ(denominator, 4);
    EXPECT_EQ(VeSTGetTimeSignature(effect.get(), nullptr, nullptr, &denominator), 1);
    EXPECT_EQ(VeSTGetTempo(effect.get()), 120);
    EXPECT_EQ(VeSTGetPpqPos(effect.get()), 8.5);
    EXPECT_EQ(VeSTGetBarStartPos(effect.get()), 8);
    EXPECT_EQ(VeSTIsPlaying(effect.get()), 1);
    EXPECT_EQ(VeSTIsRecording(effect.get()), 0);
    time.flags = kVstTransportRecording;
    EXPECT_EQ(VeSTIsPlaying(effect.get()), 0);
    EXPECT_EQ(VeSTIsRecording(effect.get()), 1);
}

TEST_F(ServicesFixture, DeclarationsReachTheAEffect) {
    AEffect* aeffect = VeSTGetAEffect(effect.get());
    VeSTSetUniqueID(effect.get(), 6248);
    VeSTSetInitialDelay(effect.get(), 64);
    VeSTSetIsSynth(effect.get(), true);
    VeSTSetProgramsAreChunks(effect.get(), false);
    EXPECT_EQ(aeffect->uniqueID, 6248);
    EXPECT_EQ(aeffect->initialDelay, 64);
    EXPECT_TRUE(aeffect->flags & effFlagsIsSynth);
    EXPECT_FALSE(aeffect->flags & effFlagsProgramChunks);
    EXPECT_EQ(effect->getPlugCategory(), kPlugCategSynth);
}
