// The Windows DLL loaded, its editor opened in a window, painted and closed,
// and the DLL unloaded, over and over in one process, as a host that scans
// or reloads plug-ins does: each unload gives back what the load and the
// editor took (heap, working set, handles, GDI and USER objects, threads,
// the window class), and no message or timer reaches the unloaded code. Instances made
// and closed within one load keep nothing either.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "tools/host/plugin_binary.h"
#include "tools/host/test_host.h"
#include "tools/os/host_window.h"
#include "tools/os/process_memory.h"
#include "tools/os/process_resources.h"

namespace {

constexpr int kWarmUpCycles = 2;
constexpr int kCycles = 20;
constexpr char kEditorClass[] = "MorrowvantageEditorFrame";

// GDI objects of this process. Wine's GetGuiResources answers 0; there the
// live objects are found by handle: wine takes a handle's low word as its
// table index and accepts it with the high word clear.
int GdiObjects() {
    DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (counted != 0) {
        return static_cast<int>(counted);
    }
    int found = 0;
    for (std::uintptr_t index = 1; index <= 0xFFFF; ++index) {
        found += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
    }
    return found;
}

struct Held {
    std::size_t heapBytes;
    std::size_t workingSet;
    int gdiObjects;
    int userObjects;  // 0 under wine, which does not count them
    int handles;
    int threads;
};

Held HeldNow() {
    return Held{mv::host::HeapBytesInUse(),
                mv::host::ResidentBytes(),
                GdiObjects(),
                static_cast<int>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)),
                mv::host::OpenHandleCount(),
                mv::host::ThreadCount()};
}

// One host session with a freshly loaded DLL: start, editor open and a few
// frames painted, editor closed, close, unload; then the message loop runs,
// where a timer or a window left behind would call into the unloaded code.
// Returns the module handle the DLL had.
HMODULE LoadPaintUnload(void* parent) {
    HMODULE module = nullptr;
    {
        mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
        EXPECT_TRUE(binary.loaded()) << binary.error();
        module = GetModuleHandleA(mv::host::PluginFileName());
        mv::host::TestHost host;
        if (!host.instantiate(binary)) {
            ADD_FAILURE() << "no instance";
            return module;
        }
        host.startLikeARealHost(44100.0f, 512);
        EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, parent), 1);
        for (int frame = 0; frame < 3; ++frame) {
            mv::host::PumpEvents(35);
            host.dispatch(effEditIdle);
        }
        mv::host::PumpEvents();
        host.dispatch(effEditClose);
        host.close();
    }
    mv::host::PumpEvents(50);
    return module;
}

TEST(PluginUnload, TwentyCyclesGiveBackWhatTheyTook) {
    mv::host::HostWindow window(0, 0, 400, 400);
    ASSERT_TRUE(window.ok()) << "no window system";
    // Audio hosts have the multimedia library loaded for good; under wine,
    // each load and unload of it with the DLL keeps a dozen handles.
    const HMODULE multimedia = LoadLibraryA("winmm.dll");
    // The first cycles fill what the process keeps once: wine's font and
    // GDI+ caches, the window system's tables.
    for (int cycle = 0; cycle < kWarmUpCycles; ++cycle) {
        LoadPaintUnload(window.handle());
    }
    const Held before = HeldNow();
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        HMODULE module = LoadPaintUnload(window.handle());
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(GetModuleHandleA(mv::host::PluginFileName()), nullptr) << "still loaded";
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        EXPECT_FALSE(GetClassInfoExA(module, kEditorClass, &windowClass))
            << "the editor's window class outlived the DLL";
        const Held now = HeldNow();
        ASSERT_EQ(now.gdiObjects, before.gdiObjects) << "cycle " << cycle;
        ASSERT_EQ(now.userObjects, before.userObjects) << "cycle " << cycle;
        ASSERT_EQ(now.handles, before.handles) << "cycle " << cycle;
        ASSERT_EQ(now.threads, before.threads) << "cycle " << cycle;
        EXPECT_TRUE(window.children().empty()) << "cycle " << cycle;
    }
    const Held after = HeldNow();
    const long long heapGrowth = static_cast<long long>(after.heapBytes - before.heapBytes);
    const long long workingSetGrowth =
        static_cast<long long>(after.workingSet) - static_cast<long long>(before.workingSet);
    std::printf(
        "after %d cycles: heap %zu -> %zu bytes, working set %zu -> %zu bytes, "
        "handles %d, GDI objects %d, USER objects %d, threads %d\n",
        kCycles, before.heapBytes, after.heapBytes, before.workingSet, after.workingSet,
        after.handles, after.gdiObjects, after.userObjects, after.threads);
    // Nothing stays on the heaps; the working set moves by some pages as
    // wine maps and unmaps the libraries.
    EXPECT_LT(heapGrowth, 4 * 1024) << heapGrowth << " bytes";
    EXPECT_LT(workingSetGrowth, 256 * 1024) << workingSetGrowth << " bytes";
    FreeLibrary(multimedia);
}

// Within one load: an instance's locks are handed back with it (the
// threads library makes their system objects on first use and frees them
// only when asked).
TEST(PluginInstances, FiveHundredLivesKeepNoHeap) {
    mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
    ASSERT_TRUE(binary.loaded()) << binary.error();
    auto live = [&binary] {
        mv::host::TestHost host;
        ASSERT_NE(host.instantiate(binary), nullptr);
        host.startLikeARealHost(44100.0f, 512);
        host.close();
    };
    live();
    const std::size_t before = mv::host::HeapBytesInUse();
    for (int instance = 0; instance < 500; ++instance) {
        ASSERT_NO_FATAL_FAILURE(live());
    }
    const long long growth = static_cast<long long>(mv::host::HeapBytesInUse() - before);
    EXPECT_LT(growth, 4 * 1024) << growth << " bytes";
}

}  // namespace
