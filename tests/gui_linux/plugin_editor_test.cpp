// The built plug-in's editor on Linux, opened by our host through
// effEditOpen in an X11 window of the test's own, idled as hosts idle it.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "tests/gui_linux/x11_host_window.h"
#include "tools/host/plugin_binary.h"
#include "tools/host/test_host.h"

namespace {

using mv::test::HostWindow;

mv::host::PluginBinary& Plugin() {
    static mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
    static bool kept = [] {
        // Kept mapped after the run, with the libraries it loaded, so that a
        // leak checker at exit can still name them.
        return dlopen(binary.path().c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
    }();
    (void)kept;
    return binary;
}

class PluginEditor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no X display";
        ASSERT_TRUE(Plugin().loaded()) << Plugin().path() << ": " << Plugin().error();
        ASSERT_NE(host.instantiate(Plugin()), nullptr);
        host.startLikeARealHost(44100.0f, 512);
    }

    VstIntPtr open() { return host.dispatch(effEditOpen, 0, 0, window.handle()); }
    void idle() { host.dispatch(effEditIdle); }
    void* child() const {
        std::vector<void*> children = window.children();
        return children.size() == 1 ? children[0] : nullptr;
    }
    // The editor painted into pixels by the plug-in (0xRRGGBB), as its
    // window paint does.
    std::vector<std::uint32_t> render() {
        std::vector<unsigned char> rgba = host.renderEditor();
        std::vector<std::uint32_t> pixels;
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            pixels.push_back(std::uint32_t{rgba[i]} << 16 | std::uint32_t{rgba[i + 1]} << 8 |
                             rgba[i + 2]);
        }
        return pixels;
    }
    // Whether a paint of the editor's covers what the test drew over it, at
    // a pixel the editor does not paint white.
    bool repaintsAfterIdle(void* editor) {
        mv::test::FillWhite(editor);
        idle();
        return mv::test::PixelOf(editor, kProbeX, kProbeY) != 0xFFFFFFu;
    }

    static constexpr int kProbeX = 390;
    static constexpr int kProbeY = 200;
    HostWindow window{mv::test::kHostLeft, mv::test::kHostTop, 600, 500};
    mv::host::TestHost host;
};

TEST_F(PluginEditor, OpensA400By400ChildAtTheCorner) {
    ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 400);
    EXPECT_EQ(rect->bottom - rect->top, 400);

    ASSERT_EQ(open(), 1);
    void* editor = child();
    ASSERT_NE(editor, nullptr);
    mv::host::WindowPlace place = mv::host::PlaceOf(editor);
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 0);
    EXPECT_EQ(place.width, 400);
    EXPECT_EQ(place.height, 400);

    // The window shows what the plug-in paints, all but the logo block,
    // which pulses from one frame to the next.
    idle();
    std::vector<std::uint32_t> shown = mv::host::CaptureWindow(editor).pixels;
    std::vector<std::uint32_t> painted = render();
    ASSERT_EQ(shown.size(), 400u * 400u);
    ASSERT_EQ(painted.size(), 400u * 400u);
    std::size_t differing = 0, black = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            if (x < 120 && y < 110) continue;
            std::size_t i = static_cast<std::size_t>(y) * 400 + x;
            differing += shown[i] != painted[i];
            black += shown[i] == 0;
        }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(black, 400u * 400u / 2);  // the background
    EXPECT_NE(painted[kProbeY * 400 + kProbeX], 0xFFFFFFu);

    host.dispatch(effEditClose);
    EXPECT_TRUE(window.children().empty());
}

// Idle every 10 ms, as hosts do: the effect asks for 30 frames a second.
TEST_F(PluginEditor, IdleRepaintsAtTheFrameRate) {
    ASSERT_EQ(open(), 1);
    void* editor = child();
    ASSERT_NE(editor, nullptr);
    int repaints = 0;
    auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
        repaints += repaintsAfterIdle(editor);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(repaints, 10);
    EXPECT_LE(repaints, 60);
}

TEST_F(PluginEditor, OpensAgainAfterAClose) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(open(), 1);
        void* editor = child();
        ASSERT_NE(editor, nullptr);
        bool repainted = false;
        for (int i = 0; i < 20 && !repainted; ++i) {
            repainted = repaintsAfterIdle(editor);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(repainted);
        host.dispatch(effEditClose);
        EXPECT_TRUE(window.children().empty());
    }
    // Closed: a second close and idles are harmless.
    host.dispatch(effEditClose);
    idle();
    idle();
}

TEST_F(PluginEditor, ABadParentWindowIsRefused) {
    void* bogus = reinterpret_cast<void*>(std::uintptr_t{0x7FFFFF01});
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, bogus), 0);
    idle();
    // The editor still opens in a good one afterwards.
    EXPECT_EQ(open(), 1);
    EXPECT_NE(child(), nullptr);
}

TEST_F(PluginEditor, ClosingTheEffectWithTheEditorOpen) {
    ASSERT_EQ(open(), 1);
    idle();
    host.close();
    EXPECT_TRUE(window.children().empty());
}

}  // namespace
