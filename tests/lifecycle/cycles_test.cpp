// A host's life with the plug-in, over and over: create, open, set the rate
// and block size, resume, process a block, open the editor in a real window,
// idle it, close it, suspend, close. After the first lives have warmed up
// the system's caches, nothing may be left behind: no window, handle, file
// descriptor or thread, and no resident memory beyond 1 % (the sanitizer
// build checks leaks at exit instead, as its allocator keeps freed memory).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>

#include "tools/host/plugin_binary.h"
#include "tools/host/test_host.h"
#include "tools/os/host_window.h"
#include "tools/os/process_memory.h"
#include "tools/os/process_resources.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace {

constexpr int kCycles = MV_LIFECYCLE_CYCLES;
constexpr int kWarmUpCycles = 10;

mv::host::PluginBinary& Plugin() {
    static mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
#ifndef _WIN32
    // Kept mapped after the run, with the libraries it loaded, so that the
    // leak check at exit can still name what it finds.
    static bool kept = dlopen(binary.path().c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    (void)kept;
#endif
    return binary;
}

void Live(mv::host::HostWindow& window) {
    mv::host::TestHost host;
    ASSERT_NE(host.instantiate(Plugin()), nullptr);
    host.dispatch(effOpen);
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    host.dispatch(effSetBlockSize, 0, 256);
    host.dispatch(effMainsChanged, 0, 1);
    mv::host::ChannelBuffers<float> in(2, 256), out(2, 256);
    for (int i = 0; i < 256; ++i) {
        in.channel(0)[i] = in.channel(1)[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    }
    host.processFloat(in.data(), out.data(), 256);
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, window.handle()), 1);
    for (int idle = 0; idle < 2; ++idle) {
        host.dispatch(effEditIdle);
        mv::host::PumpEvents();
    }
    host.dispatch(effEditClose);
    host.suspend();
    host.close();
    mv::host::PumpEvents();
    ASSERT_TRUE(window.children().empty()) << "the editor's window outlived its close";
}

struct Held {
    std::size_t residentBytes;
    int handles;
    int threads;
};

Held HeldNow() {
    return Held{mv::host::ResidentBytes(), mv::host::OpenHandleCount(), mv::host::ThreadCount()};
}

TEST(Lifecycle, ManyLivesLeaveNothingBehind) {
    mv::host::HostWindow window(0, 0, 600, 500);
    ASSERT_TRUE(window.ok()) << "no window system";
    ASSERT_TRUE(Plugin().loaded()) << Plugin().path() << ": " << Plugin().error();
    for (int cycle = 0; cycle < kWarmUpCycles; ++cycle) {
        ASSERT_NO_FATAL_FAILURE(Live(window)) << "cycle " << cycle;
    }
    // The first count of handles and threads makes its own buffers (a
    // directory reader's and a file's); count once in the warm-up so that they
    // are not taken for growth.
    (void)HeldNow();
    const Held before = HeldNow();
    for (int cycle = kWarmUpCycles; cycle < kCycles; ++cycle) {
        ASSERT_NO_FATAL_FAILURE(Live(window)) << "cycle " << cycle;
    }
    const Held after = HeldNow();
    std::printf("after %d lives: resident %zu -> %zu bytes, handles %d -> %d, threads %d -> %d\n",
                kCycles, before.residentBytes, after.residentBytes, before.handles, after.handles,
                before.threads, after.threads);
    EXPECT_EQ(after.handles, before.handles);
    EXPECT_EQ(after.threads, before.threads);
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LE(static_cast<double>(after.residentBytes),
              1.01 * static_cast<double>(before.residentBytes));
#endif
}

}  // namespace
