// A host's life with the plug-in, over and over: create, open, set the rate
// and block size, resume, process a block, open the editor in a real window,
// idle it, close it, suspend, close. After the first lives have warmed up
// the system's caches, nothing may be left behind: no window, handle, file
// descriptor or thread, and no memory that grows life after life (the
// sanitizer build checks leaks at exit instead, as its allocator keeps freed
// memory).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <limits>
#include <vector>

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
// Memory is measured as what belongs to the process alone, not its whole
// resident set: pages of mapped files (the libraries' code and tables, such
// as libm's) come in when some timing first reaches them, and belong to the
// system's file cache. Private memory also grows once in a while without a
// leak, when a paint first needs more at once than before: the pacing
// thread's malloc arena keeps the top of what it grew to, up to its trim
// threshold, and that paint may come at any life on a loaded machine. So the
// lives after the warm-up are measured in windows: a leak grows every one of
// them, a step only one. The heap's bytes in use are counted too: wine's
// commit charge does not see a small leak.
constexpr int kWindows = 3;

struct Measure {
    const char* name;
    std::size_t (*bytes)();
    long long windowLimit;  // the most the least-grown window may grow
};

// Under qemu-user the process's private pages are the emulator's as well,
// whose own heap grows with the code it translates (about 4 KiB a life
// here, in its heap, none in the plug-in's pages): they are shown but not
// checked, and the plug-in's heap is.
#if MV_LIFECYCLE_EMULATED
constexpr long long kPrivateLimit = std::numeric_limits<long long>::max();
#else
constexpr long long kPrivateLimit = 32 * 1024;
#endif

const Measure kMeasures[] = {
    {"private", mv::host::PrivateBytes, kPrivateLimit},
    {"heap in use", mv::host::HeapBytesInUse, 16 * 1024},
};
constexpr std::size_t kMeasureCount = std::size(kMeasures);

// Each measure's bytes now.
std::array<long long, kMeasureCount> MeasureNow() {
    std::array<long long, kMeasureCount> now{};
    for (std::size_t i = 0; i < kMeasureCount; ++i) {
        now[i] = static_cast<long long>(kMeasures[i].bytes());
    }
    return now;
}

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
    int handles;
    int threads;
};

Held HeldNow() {
    return Held{mv::host::OpenHandleCount(), mv::host::ThreadCount()};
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
    // growths[measure][window]
    std::array<std::vector<long long>, kMeasureCount> growths;
    auto windowStart = MeasureNow();
    for (int cycle = kWarmUpCycles, windows = 0; cycle < kCycles; ++cycle) {
        ASSERT_NO_FATAL_FAILURE(Live(window)) << "cycle " << cycle;
        const int lived = cycle + 1 - kWarmUpCycles;
        if (lived * kWindows >= (windows + 1) * (kCycles - kWarmUpCycles)) {
            const auto now = MeasureNow();
            for (std::size_t i = 0; i < kMeasureCount; ++i) {
                growths[i].push_back(now[i] - windowStart[i]);
            }
            windowStart = now;
            ++windows;
        }
    }
    const Held after = HeldNow();
    std::printf("after %d lives: handles %d -> %d, threads %d -> %d\n", kCycles, before.handles,
                after.handles, before.threads, after.threads);
    EXPECT_EQ(after.handles, before.handles);
    EXPECT_EQ(after.threads, before.threads);
    for (std::size_t i = 0; i < kMeasureCount; ++i) {
        std::printf("%s bytes grew by window:", kMeasures[i].name);
        for (long long growth : growths[i]) {
            std::printf(" %+lld", growth);
        }
        std::printf("\n");
#ifndef __SANITIZE_ADDRESS__
        ASSERT_EQ(growths[i].size(), static_cast<std::size_t>(kWindows));
        EXPECT_LE(*std::min_element(growths[i].begin(), growths[i].end()), kMeasures[i].windowLimit)
            << kMeasures[i].name << " bytes grew in every window of lives";
#endif
    }
}

}  // namespace
