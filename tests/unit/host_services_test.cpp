#include "shell/host_services.h"

#include <gtest/gtest.h>

#include "unit_host.h"

namespace {

// A host that gives no time information until a test hands it a record.
struct ServicesFixture : ::testing::Test {
    void SetUp() override {
        host.setNoTimeInfo();
        effect = HostVeST(host, new TRunel);
    }
    TestHost host;
    CVeST* effect = nullptr;
};

}  // namespace

TEST_F(ServicesFixture, DefaultsBeforeTheHostSetsRateAndBlockSize) {
    EXPECT_EQ(VeSTGetSampleRate(effect), 44100.0f);
    EXPECT_EQ(VeSTGetBlockSize(effect), 1024);
    EXPECT_EQ(VeSTSetNumInputs(effect, 2), 1);
    EXPECT_EQ(VeSTGetNumInputs(effect), 2);
    effect->dispatcher(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    effect->dispatcher(effSetBlockSize, 0, 256, nullptr, 0);
    EXPECT_EQ(VeSTGetSampleRate(effect), 96000.0f);
    EXPECT_EQ(VeSTGetBlockSize(effect), 256);
}

TEST_F(ServicesFixture, NoTimeInformationLeavesTheOutValuesAlone) {
    double tempo = 1, numerator = 2, denominator = 3;
    EXPECT_EQ(VeSTGetTempo(effect), 0.0);
    EXPECT_EQ(VeSTGetTimeSignature(effect, &tempo, &numerator, &denominator), 0);
    EXPECT_EQ(tempo + numerator + denominator, 6);
    EXPECT_EQ(VeSTIsRecording(effect), 0);
    EXPECT_EQ(VeSTGetPpqPos(effect), 0.0);
}

TEST_F(ServicesFixture, TimeFieldsAreReadWhateverTheValidityFlagsSay) {
    VstTimeInfo time = TimeRecord(kVstTransportPlaying);
    host.setTimeInfo(time);
    double tempo = 0, numerator = 0, denominator = 0;
    EXPECT_EQ(VeSTGetTimeSignature(effect, &tempo, &numerator, &denominator), 1);
    EXPECT_EQ(tempo, 120);
    EXPECT_EQ(numerator, 3);
    EXPECT_EQ(denominator, 4);
    EXPECT_EQ(VeSTGetTimeSignature(effect, nullptr, nullptr, &denominator), 1);
    EXPECT_EQ(VeSTGetTempo(effect), 120);
    EXPECT_EQ(VeSTGetPpqPos(effect), 8.5);
    EXPECT_EQ(VeSTGetBarStartPos(effect), 8);
    EXPECT_EQ(VeSTIsPlaying(effect), 1);
    EXPECT_EQ(VeSTIsRecording(effect), 0);
    time.flags = kVstTransportRecording;
    host.setTimeInfo(time);
    EXPECT_EQ(VeSTIsPlaying(effect), 0);
    EXPECT_EQ(VeSTIsRecording(effect), 1);
}

TEST_F(ServicesFixture, DeclarationsReachTheAEffect) {
    AEffect* aeffect = VeSTGetAEffect(effect);
    VeSTSetUniqueID(effect, 6248);
    VeSTSetInitialDelay(effect, 64);
    VeSTSetIsSynth(effect, true);
    VeSTSetProgramsAreChunks(effect, false);
    EXPECT_EQ(aeffect->uniqueID, 6248);
    EXPECT_EQ(aeffect->initialDelay, 64);
    EXPECT_TRUE(aeffect->flags & effFlagsIsSynth);
    EXPECT_FALSE(aeffect->flags & effFlagsProgramChunks);
    EXPECT_EQ(effect->getPlugCategory(), kPlugCategSynth);
}
