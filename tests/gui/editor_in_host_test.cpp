// The built plug-in's editor in a host window of the test's own, opened
// through effEditOpen and idled as hosts idle it, with the window system's
// events handled in between: the same checks on X11 and on Win32.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "tests/gui/backend.h"
#include "tools/host/test_host.h"
#include "tools/os/host_window.h"

namespace {

using mv::host::HostWindow;
using mv::host::PumpEvents;
using mv::test::PaintWatch;

bool Exists(void* window) {
    return mv::host::PlaceOf(window).x != -1;
}

class EditorInHost : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no window system";
        mv::host::PluginBinary& plugin = mv::test::ThePlugin();
        ASSERT_TRUE(plugin.loaded()) << plugin.path() << ": " << plugin.error();
        ASSERT_NE(host.instantiate(plugin), nullptr);
        host.startLikeARealHost(44100.0f, 512);
    }

    // The editor's window, or null when the open failed.
    void* open() {
        if (host.dispatch(effEditOpen, 0, 0, window.handle()) != 1) {
            return nullptr;
        }
        std::vector<void*> children = window.children();
        return children.size() == 1 ? children[0] : nullptr;
    }
    // One turn of a host's editor loop: idle, then about 10 ms of events.
    void idle() {
        host.dispatch(effEditIdle);
        PumpEvents(10);
    }
    void runFor(std::chrono::milliseconds duration) {
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            idle();
        }
    }
    // How many turns of the loop in that time ended with a paint shown.
    int repaintsIn(void* editor, std::chrono::milliseconds duration) {
        PaintWatch watch(editor);
        int repaints = 0;
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            watch.mark();
            idle();
            repaints += watch.paintedSinceMark();
        }
        return repaints;
    }

    HostWindow window{100, 100, 600, 500};
    mv::host::TestHost host;
};

TEST_F(EditorInHost, OpensA400By400ChildAtTheCorner) {
    ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 400);
    EXPECT_EQ(rect->bottom - rect->top, 400);

    void* editor = open();
    ASSERT_NE(editor, nullptr) << "one child window";
    mv::host::WindowPlace place = mv::host::PlaceOf(editor);
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 0);
    EXPECT_EQ(place.width, 400);
    EXPECT_EQ(place.height, 400);

    host.dispatch(effEditClose);
    EXPECT_TRUE(window.children().empty());
}

// The window shows what the plug-in paints off screen, but for the logo
// block, which pulses from paint to paint.
TEST_F(EditorInHost, ShowsThePictureThePlugInPaints) {
    void* editor = open();
    ASSERT_NE(editor, nullptr);
    runFor(std::chrono::milliseconds(100));
    mv::host::WindowPixels shot = mv::host::CaptureWindow(editor);
    std::vector<unsigned char> picture = host.renderEditor();
    ASSERT_EQ(shot.pixels.size(), 400u * 400u);
    ASSERT_EQ(picture.size(), 400u * 400u * 4u);
    const mv::test::CaptureTolerance& tolerance = mv::test::kCaptureTolerance;
    int differing = 0, marker = 0, black = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const std::uint32_t shown = shot.at(x, y);
            marker += shown == 0x010203u;  // left unpainted by a Win32 capture
            black += shown == 0;
            if (x < tolerance.logoWidth && y < tolerance.logoHeight) continue;
            const unsigned char* p =
                &picture[(static_cast<std::size_t>(y) * 400 + static_cast<std::size_t>(x)) * 4];
            const std::uint32_t drawn =
                (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
            differing += shown != drawn;
        }
    }
    RecordProperty("differing_pixels", differing);
    EXPECT_EQ(marker, 0);
    EXPECT_LE(differing, tolerance.differingPixels) << "of 144,400 pixels";
    EXPECT_GT(black, 400 * 400 / 2) << "the background";
    EXPECT_EQ(shot.at(300, 300), 0u) << "black where nothing is drawn";
    EXPECT_NE(shot.at(390, 200), 0xFFFFFFu);
}

// Idle every 10 ms, as hosts do: the effect asks for 30 frames a second,
// so 25 to 30 come, fewer on a slow machine.
TEST_F(EditorInHost, IdleRepaintsAtTheFrameRate) {
    void* editor = open();
    ASSERT_NE(editor, nullptr);
    const int repaints = repaintsIn(editor, std::chrono::seconds(1));
    RecordProperty("paints_in_one_second", repaints);
    EXPECT_GE(repaints, 10);
    EXPECT_LE(repaints, 45);
}

TEST_F(EditorInHost, ClosedAndOpenedAgainItPaintsAgain) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        void* editor = open();
        ASSERT_NE(editor, nullptr);
        EXPECT_GE(repaintsIn(editor, std::chrono::milliseconds(300)), 3);
        host.dispatch(effEditClose);
        EXPECT_FALSE(Exists(editor));
        EXPECT_TRUE(window.children().empty());
    }
    // Closed: a second close and idles are harmless.
    host.dispatch(effEditClose);
    idle();
    idle();
}

TEST_F(EditorInHost, ABadParentWindowIsRefused) {
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, mv::test::BogusWindow()), 0);
    void* gone = nullptr;
    {
        HostWindow closed(100, 100, 200, 200);
        gone = closed.handle();
    }
    EXPECT_EQ(host.dispatch(effEditOpen, 0, 0, gone), 0);
    EXPECT_TRUE(window.children().empty());
    host.dispatch(effEditIdle);  // idle while closed
    host.dispatch(effEditClose);
    host.dispatch(effEditClose);

    // The editor still opens in a good one afterwards.
    ASSERT_NE(open(), nullptr);
    host.dispatch(effEditClose);
    host.dispatch(effEditClose);
    runFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(window.children().empty());
}

TEST_F(EditorInHost, EffectClosedWithItsEditorOpen) {
    void* editor = open();
    ASSERT_NE(editor, nullptr);
    runFor(std::chrono::milliseconds(100));
    host.close();
    EXPECT_FALSE(Exists(editor));
    EXPECT_TRUE(window.children().empty());
    PumpEvents(50);
}

TEST_F(EditorInHost, HostWindowDestroyedBeforeTheEditorCloses) {
    void* editor = open();
    ASSERT_NE(editor, nullptr);
    runFor(std::chrono::milliseconds(50));
    window.destroy();
    EXPECT_FALSE(Exists(editor));
    host.dispatch(effEditIdle);
    host.dispatch(effEditClose);
    PumpEvents(20);
}

}  // namespace
