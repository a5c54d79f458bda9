// The built plug-in's editor in a host window of the test's own, opened
// through effEditOpen and idled as hosts idle it, with the window system's
// events handled in between: the same checks on X11 and on Win32.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/gui/backend.h"
#include "tools/host/test_host.h"
#include "tools/os/host_window.h"

namespace {

using mv::host::HostWindow;
using mv::host::PumpEvents;
using mv::test::PaintWatch;

// Whether two 0xRRGGBB pixels differ by at most levels in every channel.
bool ChannelsWithin(std::uint32_t a, std::uint32_t b, int levels) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference =
            static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (difference > levels || difference < -levels) return false;
    }
    return true;
}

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
    const mv::test::CaptureTolerance& tolerance = mv::test::TheCaptureTolerance();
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
            differing += !ChannelsWithin(shown, drawn, tolerance.channelLevels);
        }
    }
    RecordProperty("differing_pixels", differing);
    EXPECT_EQ(marker, 0);
    EXPECT_LE(differing, tolerance.differingPixels) << "of 144,400 pixels";
    EXPECT_GT(black, 400 * 400 / 2) << "the background";
    EXPECT_EQ(shot.at(300, 300), 0u) << "black where nothing is drawn";
    EXPECT_NE(shot.at(390, 200), 0xFFFFFFu);
}

// What the editors' windows showed over two seconds of a host's event
// loop, which idles the first editor's host every idleEvery (never when
// zero).
struct Shown {
    int paints = 0;
    double meanPaintMs = 0;
};

std::vector<Shown> ShownInTwoSeconds(mv::host::TestHost& host, const std::vector<void*>& editors,
                                     std::chrono::milliseconds idleEvery) {
    PumpEvents(50);  // the first paints of new windows
    std::vector<std::unique_ptr<PaintWatch>> watches;
    for (void* editor : editors) {
        watches.push_back(std::make_unique<PaintWatch>(editor));
        watches.back()->mark();
    }
    std::vector<Shown> shown(editors.size());
    const auto start = std::chrono::steady_clock::now();
    auto nextIdle = start;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        if (idleEvery.count() > 0 && std::chrono::steady_clock::now() >= nextIdle) {
            host.dispatch(effEditIdle);
            nextIdle += idleEvery;
        }
        PumpEvents(1);
        for (std::size_t i = 0; i < watches.size(); ++i) {
            if (watches[i]->paintedSinceMark()) {
                ++shown[i].paints;
                watches[i]->mark();
            }
        }
    }
    for (std::size_t i = 0; i < watches.size(); ++i) {
        shown[i].meanPaintMs = watches[i]->meanPaintMilliseconds();
    }
    return shown;
}

// 27 to 30 frames a second: a frame comes with the first whole millisecond
// above 1000 / 30 ms after the one before. On X11 a paint that lands
// between a look and the next mark is not seen, and the sanitizers' slower
// paints miss a frame now and then: a few in two seconds. Under wine a
// paint takes about a millisecond on a quiet machine; where paints take
// 20 ms and more on average, the machine is too busy for wine to keep any
// rate (its timer messages come late too), and the figures are only
// recorded.
void ExpectTheFrameRate(const Shown& shown) {
    constexpr double kBusyPaintMs = 20;
    if (shown.meanPaintMs > kBusyPaintMs) {
        GTEST_SKIP() << shown.paints << " paints in two seconds, " << shown.meanPaintMs
                     << " ms each: too busy a machine to check the frame rate";
    }
    EXPECT_GE(shown.paints, 2 * 27 - 4);
    EXPECT_LE(shown.paints, 2 * 30);
}

void RecordShown(const Shown& shown) {
    ::testing::Test::RecordProperty("paints_in_two_seconds", shown.paints);
    ::testing::Test::RecordProperty("mean_paint_ms", std::to_string(shown.meanPaintMs));
}

// The editor repaints at the frame timer's rate whether the host idles it
// every 10 ms, every 100 ms or never; the window system's events are
// handled all the while, as a host's event loop does.
class EditorPacing : public EditorInHost, public ::testing::WithParamInterface<int> {};

TEST_P(EditorPacing, PaintsAtTheFrameRateWhateverTheHostsIdle) {
    void* editor = open();
    ASSERT_NE(editor, nullptr);
    const Shown shown = ShownInTwoSeconds(host, {editor}, std::chrono::milliseconds(GetParam()))[0];
    RecordShown(shown);
    ExpectTheFrameRate(shown);
}

INSTANTIATE_TEST_SUITE_P(HostIdles, EditorPacing, ::testing::Values(10, 100, 0),
                         [](const ::testing::TestParamInfo<int>& idle) {
                             return idle.param ? "Every" + std::to_string(idle.param) + "ms"
                                               : std::string("Never");
                         });

// Two instances' editors open at once, in windows of their own, and the
// host never idles either: each keeps the frame timer's rate.
TEST_F(EditorInHost, TwoEditorsOpenAtOnceEachKeepTheFrameRate) {
    HostWindow otherWindow{750, 100, 450, 450};  // beside the first
    mv::host::TestHost other;
    ASSERT_NE(other.instantiate(mv::test::ThePlugin()), nullptr);
    other.startLikeARealHost(44100.0f, 512);
    void* editor = open();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(other.dispatch(effEditOpen, 0, 0, otherWindow.handle()), 1);
    ASSERT_EQ(otherWindow.children().size(), 1u);
    for (const Shown& shown : ShownInTwoSeconds(host, {editor, otherWindow.children()[0]}, {})) {
        RecordShown(shown);
        ExpectTheFrameRate(shown);
    }
    other.dispatch(effEditClose);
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
