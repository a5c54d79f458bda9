// The built DLL's editor as hosts with more than one thread use it: closed
// from a thread that does not own its window (the window's own thread does
// the destruction), closed while the window's thread is blocked (the close
// returns after a bound and the window, left to its thread, closes itself
// later without calling into the plug-in, unloaded or not), hidden
// without a close (no paint until it is shown again), and showing each
// frame whole while the graph moves.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "tests/gui_windows/paint_counter.h"
#include "tools/host/plugin_binary.h"
#include "tools/host/test_host.h"
#include "tools/os/host_window.h"

namespace {

using mv::host::HostWindow;
using mv::host::PluginBinary;
using mv::host::PumpEvents;
using mv::host::TestHost;
using Clock = std::chrono::steady_clock;

HWND Hwnd(void* window) {
    return static_cast<HWND>(window);
}

HWND OnlyChild(HWND parent) {
    HWND child = GetWindow(parent, GW_CHILD);
    return child && !GetWindow(child, GW_HWNDNEXT) ? child : nullptr;
}

// Runs work on a thread of its own while this thread reads its messages, as
// a host's GUI thread does while another of its threads works.
void OnSecondThread(const std::function<void()>& work) {
    std::atomic<bool> done{false};
    std::thread second([&] {
        work();
        done = true;
    });
    while (!done) {
        PumpEvents(5);
    }
    second.join();
}

struct Instance {
    explicit Instance(PluginBinary& binary) { instantiated = host.instantiate(binary) != nullptr; }
    TestHost host;
    bool instantiated = false;

    bool startAndOpen(void* parent) {
        if (!instantiated) return false;
        host.startLikeARealHost(44100.0f, 512);
        return host.dispatch(effEditOpen, 0, 0, parent) == 1;
    }
};

class EditorThreads : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no window system";
        ASSERT_TRUE(binary->loaded()) << binary->error();
    }

    int paintsIn(HWND editor, int milliseconds) {
        mv::test::PaintCounter counter(editor);
        PumpEvents(milliseconds);
        return counter.paints();
    }

    // A new instance's editor opens in the host window, paints, and goes
    // with the instance.
    void expectANewInstancePaints() {
        Instance fresh(*binary);
        ASSERT_TRUE(fresh.startAndOpen(parent()));
        HWND editor = OnlyChild(parent());
        ASSERT_NE(editor, nullptr);
        EXPECT_GT(paintsIn(editor, 300), 3);
        fresh.host.close();
        EXPECT_EQ(OnlyChild(parent()), nullptr);
    }

    HostWindow window{0, 0, 500, 500};
    HWND parent() const { return Hwnd(window.handle()); }
    std::unique_ptr<PluginBinary> binary =
        std::make_unique<PluginBinary>(mv::host::PluginBesideExecutable());
};

TEST_F(EditorThreads, ClosedFromASecondThreadThenOpenedThereAndInAnotherInstance) {
    Instance first(*binary);
    ASSERT_TRUE(first.startAndOpen(parent()));
    HWND editor = OnlyChild(parent());
    ASSERT_NE(editor, nullptr);
    PumpEvents(100);

    OnSecondThread([&] { first.host.dispatch(effEditClose); });
    EXPECT_FALSE(IsWindow(editor)) << "the close left the window";
    EXPECT_EQ(OnlyChild(parent()), nullptr);

    // The second thread opens it again, in a window of its own thread's
    // making, paints there and closes it.
    int paintsOnSecondThread = -1;
    bool gone = false;
    OnSecondThread([&] {
        HostWindow own(520, 0, 450, 450);
        if (first.host.dispatch(effEditOpen, 0, 0, own.handle()) != 1) return;
        HWND again = OnlyChild(Hwnd(own.handle()));
        if (!again) return;
        mv::test::PaintCounter counter(again);
        PumpEvents(300);
        paintsOnSecondThread = counter.paints();
        first.host.dispatch(effEditClose);
        gone = !IsWindow(again);
    });
    EXPECT_GT(paintsOnSecondThread, 3) << "-1: it did not open";
    EXPECT_TRUE(gone);

    // The first instance closed from the second thread with its editor open;
    // another instance opens on this thread meanwhile and paints.
    ASSERT_EQ(first.host.dispatch(effEditOpen, 0, 0, parent()), 1);
    editor = OnlyChild(parent());
    OnSecondThread([&] { first.host.close(); });
    EXPECT_FALSE(IsWindow(editor));
    expectANewInstancePaints();
}

// Signals when the window it watches begins a paint or a timer turn (which
// paints the editor's frames), before it runs.
class PaintStartSignal {
public:
    explicit PaintStartSignal(HWND window) : window(window) {
        instance = this;
        original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
    }
    ~PaintStartSignal() {
        if (IsWindow(window)) {
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        }
        CloseHandle(started);
        instance = nullptr;
    }
    PaintStartSignal(const PaintStartSignal&) = delete;
    PaintStartSignal& operator=(const PaintStartSignal&) = delete;

    bool waitForPaint() { return WaitForSingleObject(started, 5000) == WAIT_OBJECT_0; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        WNDPROC next = instance->original;
        if (message == WM_PAINT || message == WM_TIMER) {
            SetEvent(instance->started);
            Sleep(5);  // the close on the other thread starts meanwhile
        }
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next));
        }
        return CallWindowProcA(next, window, message, wParam, lParam);
    }

    static inline PaintStartSignal* instance = nullptr;
    HWND window;
    WNDPROC original = nullptr;
    HANDLE started = CreateEventA(nullptr, FALSE, FALSE, nullptr);
};

// A second thread closes the editor just as a paint begins on the window's
// thread: the paint (or the turn) takes the instance's lock, and the close must not hold
// it while it waits for that thread, or the close would wait out the bound
// and leave the window behind.
TEST_F(EditorThreads, CloseFromASecondThreadAsAPaintBeginsIsTakenAtOnce) {
    Instance instance(*binary);
    ASSERT_TRUE(instance.startAndOpen(parent()));
    for (int cycle = 0; cycle < 5; ++cycle) {
        if (cycle > 0) {
            ASSERT_EQ(instance.host.dispatch(effEditOpen, 0, 0, parent()), 1);
        }
        HWND editor = OnlyChild(parent());
        PaintStartSignal signal(editor);
        long long closeMs = -1;
        OnSecondThread([&] {
            if (!signal.waitForPaint()) return;
            const auto start = Clock::now();
            instance.host.dispatch(effEditClose);
            closeMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        });
        EXPECT_FALSE(IsWindow(editor)) << "cycle " << cycle;
        ASSERT_GE(closeMs, 0) << "no paint came";
        ASSERT_LT(closeMs, 900) << "cycle " << cycle << ": the close waited for the bound";
    }
    instance.host.close();
}

// The window's thread (this one) blocks in a join of the closing thread, as
// a host's GUI thread that waits for its worker does. The close returns
// after the bound; the window stays and closes itself when this thread reads
// its messages again. By then the instance is gone and the DLL unloaded and
// loaded again: a message that reached the old code would crash the test.
TEST_F(EditorThreads, ClosedWhileTheWindowThreadIsBlocked) {
    struct Case {
        const char* name;
        bool wholeEffect;  // effClose with the editor open, else effEditClose
    };
    for (const Case& c : {Case{"effEditClose", false}, Case{"effClose", true}}) {
        SCOPED_TRACE(c.name);
        HWND editor = nullptr;
        {
            Instance blocked(*binary);
            ASSERT_TRUE(blocked.startAndOpen(parent()));
            editor = OnlyChild(parent());
            ASSERT_NE(editor, nullptr);
            PumpEvents(100);

            long long closeMs = 0;
            std::thread closer([&] {
                const auto start = Clock::now();
                if (c.wholeEffect) {
                    blocked.host.close();
                } else {
                    blocked.host.dispatch(effEditClose);
                }
                closeMs =
                    std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                        .count();
            });
            closer.join();  // no message read meanwhile
            std::printf("%s with the window's thread blocked returned after %lld ms\n", c.name,
                        closeMs);
            EXPECT_LT(closeMs, 5000);
            EXPECT_TRUE(IsWindow(editor)) << "only its own thread can destroy it";
        }
        binary.reset();
        binary = std::make_unique<PluginBinary>(mv::host::PluginBesideExecutable());
        ASSERT_TRUE(binary->loaded()) << binary->error();

        // Opens work while the old window still waits for its thread.
        Instance later(*binary);
        ASSERT_TRUE(later.startAndOpen(parent()));
        PumpEvents(100);
        EXPECT_FALSE(IsWindow(editor)) << "the window left behind did not close";
        later.host.close();
        expectANewInstancePaints();
    }
}

// A host that hides the editor without closing it: its own window, its
// parent or the top-level window hidden, or the top-level window minimized. No paint comes, no
// frame is asked for (nothing is left to paint) and the timer looks only now and then until it is
// shown; then frames come again. The host waits for its messages and never idles the editor.
TEST_F(EditorThreads, HiddenEditorPaintsNothingUntilShown) {
    HWND holder = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 450, 450, parent(),
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(holder, nullptr);
    Instance instance(*binary);
    ASSERT_TRUE(instance.startAndOpen(holder));
    HWND editor = OnlyChild(holder);
    ASSERT_NE(editor, nullptr);
    struct Case {
        const char* name;
        HWND hidden;
        int hide;
        int show;
    };
    for (const Case& c :
         {Case{"the editor", editor, SW_HIDE, SW_SHOWNA},
          Case{"its parent", holder, SW_HIDE, SW_SHOWNA},
          Case{"the top-level window", parent(), SW_HIDE, SW_SHOWNA},
          Case{"the top-level window minimized", parent(), SW_MINIMIZE, SW_RESTORE}}) {
        SCOPED_TRACE(c.name);
        EXPECT_GT(paintsIn(editor, 300), 3) << "shown";
        ShowWindow(c.hidden, c.hide);
        PumpEvents(50);  // a turn may be under way
        {
            mv::test::PaintCounter counter(editor);
            PumpEvents(600);
            EXPECT_EQ(counter.paints(), 0) << "hidden";
            EXPECT_LE(counter.timerMessages(), 4) << "hidden, at the frames' pace";
        }
        EXPECT_FALSE(GetUpdateRect(editor, nullptr, FALSE)) << "a frame was asked for";
        ShowWindow(c.hidden, c.show);
        EXPECT_GT(paintsIn(editor, 300), 3) << "shown again";
    }
    instance.host.close();
    DestroyWindow(holder);
}

// Plays a block on the left channel whose every slew is step (0, step, 0, ...),
// the right channel silent.
void PlayLeftSlews(TestHost& host, float step) {
    constexpr int kFrames = 512;
    std::vector<float> left(kFrames), right(kFrames, 0.0f), outLeft(kFrames), outRight(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        left[i] = i % 2 ? step : 0.0f;
    }
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    host.processFloat(inputs, outputs, kFrames);
}

// Pixels of the left trace (grey to white, where it covers them) that the
// window shows from column x to the frame on the right, between the rows.
int LeftTracePixels(HWND editor, int x, int top, int bottom) {
    const mv::host::WindowPixels shown =
        mv::host::CaptureWindow(editor, mv::host::CaptureFrom::Screen);
    int found = 0;
    for (int y = top; y < bottom && y < shown.height; ++y) {
        for (int column = x; column < shown.width - 1; ++column) {
            const std::uint32_t pixel = shown.at(column, y);
            const std::uint32_t red = pixel >> 16, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
            found += red == green && green == blue && red >= 0x40;
        }
    }
    return found;
}

// Audio plays on while the editor is hidden for longer than the graph's 100
// frames, a slew of 0.25 at its start: the first frame once it is shown
// appends it at the right edge, a steep line up from the silent trace at the
// bottom, where nothing was before. Had frames been drawn while hidden, it
// would have left the graph.
TEST_F(EditorThreads, FirstFrameAfterHiddenShowsTheHiddenTimesLargestSlew) {
    Instance instance(*binary);
    ASSERT_TRUE(instance.startAndOpen(parent()));
    HWND editor = OnlyChild(parent());
    ASSERT_NE(editor, nullptr);
    PlayLeftSlews(instance.host, 0.0f);
    PumpEvents(300);
    EXPECT_EQ(LeftTracePixels(editor, 300, 150, 380), 0) << "silence";

    ShowWindow(parent(), SW_HIDE);
    PumpEvents(50);
    PlayLeftSlews(instance.host, 0.25f);
    for (int block = 0; block < 360; ++block) {
        PumpEvents(10);
        PlayLeftSlews(instance.host, 0.0f);
    }
    mv::test::PaintCounter counter(editor);
    ShowWindow(parent(), SW_SHOWNA);
    for (int wait = 0; wait < 500 && counter.paints() == 0; ++wait) {
        PumpEvents(1);
    }
    ASSERT_EQ(counter.paints(), 1);
    EXPECT_GT(LeftTracePixels(editor, 380, 150, 380), 20) << "the hidden time's slew is not shown";
    instance.host.close();
}

// The frames the timer's turns paint while the graph moves reach the window
// whole. Once the audio stops, the graph stands still: the window then shows
// the very picture a fresh paint draws, but for the logo block in the
// top-left corner, which pulses from paint to paint.
TEST_F(EditorThreads, ShowsWholeFramesWhileTheGraphMoves) {
    Instance instance(*binary);
    ASSERT_TRUE(instance.startAndOpen(parent()));
    HWND editor = OnlyChild(parent());
    ASSERT_NE(editor, nullptr);
    for (int block = 0; block < 60; ++block) {
        PlayLeftSlews(instance.host, 0.05f * static_cast<float>(block % 8));
        PumpEvents(20);
    }
    PumpEvents(150);
    const mv::host::WindowPixels shown =
        mv::host::CaptureWindow(editor, mv::host::CaptureFrom::Screen);
    const mv::host::WindowPixels painted =
        mv::host::CaptureWindow(editor, mv::host::CaptureFrom::Paint);
    ASSERT_EQ(shown.pixels.size(), painted.pixels.size());
    ASSERT_GT(LeftTracePixels(editor, 0, 150, 380), 100) << "the graph moved";
    constexpr int kLogoWidth = 130, kLogoHeight = 120;
    int differing = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            differing += !(x < kLogoWidth && y < kLogoHeight) && shown.at(x, y) != painted.at(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
    instance.host.close();
}

}  // namespace
