// The exported entries, called as hosts call them.

#include <ostream>
#include <string>

#include "plugin_fixture.h"

namespace mv::test {
namespace {

struct EntryCase {
    const char* entry;
    VstIntPtr hostVersion;
    bool expectEffect;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.entry << " with host version " << c.hostVersion;
}

std::string CaseName(const ::testing::TestParamInfo<EntryCase>& info) {
    return std::string(info.param.entry) + "_host" + std::to_string(info.param.hostVersion);
}

class Entry : public ::testing::TestWithParam<EntryCase> {};

// Some hosts answer audioMasterVersion with 2 rather than 2400; only 0, a host
// that cannot host, gets no instance (and the plug-in keeps nothing of it:
// the sanitizer build reports a leak otherwise).
TEST_P(Entry, AsksTheHostVersionFirstAndBuildsAnEffectUnlessItIsZero) {
    const EntryCase& c = GetParam();
    ASSERT_TRUE(Plugin().loaded()) << Plugin().path() << ": " << Plugin().error();
    ASSERT_NE(Plugin().entry(c.entry), nullptr) << c.entry << " is not exported";

    host::TestHost host;
    host.setHostVersion(c.hostVersion);
    AEffect* const effect = host.instantiate(Plugin(), c.entry);

    const auto requests = host.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].opcode, audioMasterVersion);
    EXPECT_TRUE(requests[0].nullEffect);
    EXPECT_EQ(requests[0].index, 0);
    EXPECT_EQ(requests[0].value, 0);

    if (!c.expectEffect) {
        EXPECT_EQ(effect, nullptr);
        EXPECT_EQ(requests.size(), 1u) << Describe(requests);
        return;
    }
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->uniqueID, 6248);
    EXPECT_EQ(effect->user, &host);
    host.close();
}

INSTANTIATE_TEST_SUITE_P(
    , Entry,
    ::testing::Values(EntryCase{"VSTPluginMain", 2400, true}, EntryCase{"VSTPluginMain", 2, true},
                      EntryCase{"VSTPluginMain", 0, false}, EntryCase{"main", 2400, true},
                      EntryCase{"main", 0, false}, EntryCase{"MAIN", 2400, true},
                      EntryCase{"MAIN", 0, false}),
    CaseName);

// Hosts load a plug-in twice in a row and keep both: each call is an
// instance of its own.
TEST(Instances, TwoAtOnceAreIndependent) {
    ASSERT_TRUE(Plugin().loaded()) << Plugin().error();
    host::TestHost first, second;
    AEffect* a = first.instantiate(Plugin());
    AEffect* b = second.instantiate(Plugin());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->object, b->object);

    first.startLikeARealHost(48000.0f, 512);
    second.startLikeARealHost(44100.0f, 1024);
    char renamed[] = "First";
    first.dispatch(effSetProgramName, 0, 0, renamed);
    EXPECT_EQ(first.dispatchText(effGetProgramName).text, "First");
    EXPECT_EQ(second.dispatchText(effGetProgramName).text, std::string(kFullName, 24));

    first.close();
    host::ChannelBuffers<float> in(2, 64), out(2, 64);
    in.channel(0)[10] = 0.5f;
    second.processFloat(in.data(), out.data(), 64);
    EXPECT_EQ(out.channel(0)[10], 0.5f);
    EXPECT_EQ(second.dispatch(effGetVendorVersion), 1000);
}

}  // namespace
}  // namespace mv::test
