// The Linux module loaded, its editor opened, painted and closed, and the
// module unloaded, over and over in one process, as a host that scans or
// reloads plug-ins does: the process keeps no more memory for it each time.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "tests/gui_linux/x11_host_window.h"
#include "tools/host/plugin_binary.h"
#include "tools/host/test_host.h"
#include "tools/os/process_memory.h"

namespace {

// Loaded and unloaded as a host does it, with nothing asking to keep it.
void LoadOpenCloseUnload(void* parent) {
    std::string path = mv::host::PluginBesideExecutable();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    {
        mv::host::TestHost host;
        auto entry = reinterpret_cast<mv::host::PluginEntry>(dlsym(module, "VSTPluginMain"));
        ASSERT_NE(host.instantiate(entry), nullptr);
        host.startLikeARealHost(44100.0f, 512);
        EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, parent), 1);
        for (int frame = 0; frame < 3; ++frame) {
            std::this_thread::sleep_for(std::chrono::milliseconds(35));
            host.dispatch(effEditIdle);
        }
        host.dispatch(effEditClose);
        host.close();
    }
    dlclose(module);
}

TEST(PluginUnload, TwentyCyclesKeepLessThan100KiB) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators are not the heap measured here";
#endif
    mv::host::HostWindow window(mv::test::kHostLeft, mv::test::kHostTop, 400, 400);
    ASSERT_TRUE(window.ok()) << "no X display";
    // The first cycle fills what the process keeps once: the font
    // configuration, the X connection's tables.
    LoadOpenCloseUnload(window.handle());
    std::size_t before = mv::host::HeapBytesInUse();
    for (int cycle = 0; cycle < 20; ++cycle) {
        LoadOpenCloseUnload(window.handle());
    }
    std::size_t grown = mv::host::HeapBytesInUse() - before;
    EXPECT_LT(static_cast<long long>(grown), 100 * 1024) << grown << " bytes";
}

}  // namespace
