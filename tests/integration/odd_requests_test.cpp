// Hosts send opcodes the plug-in does not know and arguments it does not
// expect. Every opcode must survive them, and the plug-in must still work
// afterwards.

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "plugin_fixture.h"

namespace mv::test {
namespace {

std::vector<VstInt32> SweptOpcodes() {
    std::vector<VstInt32> opcodes;
    for (VstInt32 opcode = 0; opcode <= 100; ++opcode)
        if (opcode != effClose) opcodes.push_back(opcode);
    return opcodes;
}

class OddArguments : public RunningPlugin, public ::testing::WithParamInterface<VstInt32> {};

// The speaker arrangement requests carry pointers in value: a huge value there
// is a wild pointer that no plug-in can tell from a real one.
bool ValueIsAPointer(VstInt32 opcode) {
    return opcode == effSetSpeakerArrangement || opcode == effGetSpeakerArrangement;
}

// All pointers null, so no editor opcode gets a real window to open.
TEST_P(OddArguments, AreSurvived) {
    const VstInt32 opcode = GetParam();
    const VstIntPtr huge = ValueIsAPointer(opcode) ? 0 : std::numeric_limits<VstIntPtr>::max();
    for (VstInt32 index : {-1, 0, std::numeric_limits<VstInt32>::max()})
        for (VstIntPtr value : {VstIntPtr(0), huge})
            host.dispatch(opcode, index, value, nullptr, 0.0f);

    // Back to a sane set-up: the instance still passes audio and answers.
    host.dispatch(effMainsChanged, 0, 0);
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch(effSetBlockSize, 0, 512);
    host.dispatch(effMainsChanged, 0, 1);
    host::ChannelBuffers<float> in(2, 512), out(2, 512);
    for (int i = 0; i < 512; ++i) in.channel(0)[i] = in.channel(1)[i] = 0.001f * float(i % 100);
    host.processFloat(in.data(), out.data(), 512);
    EXPECT_EQ(std::memcmp(in.channel(0), out.channel(0), 512 * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(in.channel(1), out.channel(1), 512 * sizeof(float)), 0);
    EXPECT_EQ(host.dispatch(effGetVendorVersion), 1000);
}

INSTANTIATE_TEST_SUITE_P(, OddArguments, ::testing::ValuesIn(SweptOpcodes()),
                         [](const ::testing::TestParamInfo<VstInt32>& p) {
                             return "opcode" + std::to_string(p.param);
                         });

// Real hosts ask for names and the category before effOpen, and some open
// the editor before they ask its size. No window exists here: with a null
// parent the open must answer 0, and the size is still known.
TEST_F(NewPlugin, StartsLikeARealHostWithTheEditorFirst) {
    const host::StartView start = host.startLikeARealHost(48000.0f, 512);
    EXPECT_EQ(start.category, 0);
    EXPECT_EQ(start.effectName, std::string(kFullName, 32));
    EXPECT_EQ(start.vendor, "VARNHOLME");
    EXPECT_EQ(start.product, kFullName);

    const host::EditorStart editor = host.openEditorLikeARealHost(nullptr);
    EXPECT_EQ(editor.openAnswer, 0);
    EXPECT_EQ(editor.rectAnswer, 1);
    ASSERT_TRUE(editor.hasRect);
    EXPECT_EQ(editor.rect.right - editor.rect.left, 400);
    EXPECT_EQ(editor.rect.bottom - editor.rect.top, 400);
    host.dispatch(effEditIdle);
    host.dispatch(effEditClose);

    host::ChannelBuffers<float> in(2, 512), out(2, 512);
    in.channel(1)[0] = -0.25f;
    host.processFloat(in.data(), out.data(), 512);
    EXPECT_EQ(out.channel(1)[0], -0.25f);
    host.suspend();
    host.close();
}

}  // namespace
}  // namespace mv::test
