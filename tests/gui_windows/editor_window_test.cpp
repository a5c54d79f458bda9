// The built plug-in's editor in a window of our own, opened through
// effEditOpen as a Windows host opens it, and driven by effEditIdle from a
// message loop.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

#include "tests/gui_windows/window_fixture.h"
#include "tools/host/plugin_binary.h"
#include "tools/host/test_host.h"

namespace {

using mv::host::CaptureWindow;
using mv::host::PumpEvents;
using mv::test::PaintCounter;
using mv::test::ParentWindow;

mv::host::PluginBinary& Plugin() {
    static mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
    return binary;
}

// A running plug-in and the window its editor goes into.
class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Plugin().loaded()) << Plugin().path() << ": " << Plugin().error();
        ASSERT_NE(host.instantiate(Plugin()), nullptr);
        host.startLikeARealHost(44100.0f, 512);
        ASSERT_TRUE(IsWindow(parent.hwnd()));
    }

    HWND open() {
        if (host.dispatch(effEditOpen, 0, 0, parent.hwnd()) != 1) {
            return nullptr;
        }
        return GetWindow(parent.hwnd(), GW_CHILD);
    }
    // A host's editor loop: idle about every 10 ms, messages in between.
    void runFor(DWORD milliseconds) {
        DWORD start = GetTickCount();
        while (GetTickCount() - start < milliseconds) {
            host.dispatch(effEditIdle);
            PumpEvents(10);
        }
    }

    mv::host::TestHost host;
    ParentWindow parent;
};

TEST_F(EditorWindow, OpensA400PixelChildAtTheTopLeft) {
    HWND child = open();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), nullptr) << "one child window";
    mv::test::ExpectEditorPlace(child, parent.hwnd());
    EXPECT_TRUE(IsWindowVisible(child));
}

TEST_F(EditorWindow, IdleKeepsItRepaintingAboutThirtyTimesASecond) {
    HWND child = open();
    ASSERT_NE(child, nullptr);
    PaintCounter counter(child);
    runFor(1000);
    RecordProperty("paints_in_one_second", counter.paints());
    // Redraws come when more than 1/30 s passed at an idle call: 25 to 30 a
    // second with idle every 10 ms, fewer on a slow machine.
    EXPECT_GE(counter.paints(), 10);
    EXPECT_LE(counter.paints(), 45);
}

// The window shows what the plug-in paints off screen, but for the logo
// block, which pulses from paint to paint.
TEST_F(EditorWindow, ShowsThePictureThePlugInPaints) {
    HWND child = open();
    ASSERT_NE(child, nullptr);
    runFor(100);
    mv::host::WindowPixels shot = CaptureWindow(child);
    std::vector<unsigned char> picture = host.renderEditor();
    ASSERT_EQ(picture.size(), 400u * 400u * 4u);
    int differing = 0;
    int marker = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            std::uint32_t shown = shot.at(x, y);
            marker += shown == 0x010203u;  // left unpainted
            if (x < 130 && y < 120) continue;
            const unsigned char* p =
                &picture[(static_cast<size_t>(y) * 400 + static_cast<size_t>(x)) * 4];
            std::uint32_t drawn = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
            differing += shown != drawn;
        }
    }
    RecordProperty("differing_pixels", differing);
    EXPECT_EQ(marker, 0);
    EXPECT_LE(differing, 400) << "of 144,400 pixels";
    EXPECT_EQ(shot.at(300, 300), 0u) << "black where nothing is drawn";
}

TEST_F(EditorWindow, ClosedAndOpenedAgainItPaintsAgain) {
    HWND first = open();
    ASSERT_NE(first, nullptr);
    runFor(100);
    host.dispatch(effEditClose);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(GetWindow(parent.hwnd(), GW_CHILD), nullptr);

    HWND second = open();
    ASSERT_NE(second, nullptr);
    PaintCounter counter(second);
    runFor(300);
    EXPECT_GE(counter.paints(), 3);
    host.dispatch(effEditClose);
}

TEST_F(EditorWindow, OddRequestsAreSurvived) {
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234560)), 0);
    HWND gone = nullptr;
    {
        ParentWindow closed;
        gone = closed.hwnd();
    }
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, gone), 0);
    EXPECT_EQ(GetWindow(parent.hwnd(), GW_CHILD), nullptr);
    host.dispatch(effEditIdle);  // idle while closed
    host.dispatch(effEditClose);
    host.dispatch(effEditClose);

    ASSERT_NE(open(), nullptr);
    host.dispatch(effEditClose);
    host.dispatch(effEditClose);
    runFor(50);
    EXPECT_EQ(GetWindow(parent.hwnd(), GW_CHILD), nullptr);
}

TEST_F(EditorWindow, EffectClosedWithItsEditorOpen) {
    HWND child = open();
    ASSERT_NE(child, nullptr);
    runFor(100);
    host.close();
    EXPECT_FALSE(IsWindow(child));
    PumpEvents(50);
}

TEST_F(EditorWindow, HostWindowDestroyedBeforeTheEditorCloses) {
    HWND child = open();
    ASSERT_NE(child, nullptr);
    runFor(50);
    parent.destroy();
    EXPECT_FALSE(IsWindow(child));
    host.dispatch(effEditIdle);
    host.dispatch(effEditClose);
    PumpEvents(20);
}

}  // namespace
