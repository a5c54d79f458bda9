#include <gtest/gtest.h>

#include <cstdint>

#include "recording_runtime.h"

TEST(Hooks, ResumeRunsInitThenSliderAndLeavesTheInitCount) {
    RecordingRuntime runtime;
    runtime.DoResume();
    EXPECT_EQ(runtime.ran, (std::vector<std::string>{"init", "slider"}));
    EXPECT_EQ(runtime.InitCount, 0);
}

TEST(Hooks, InitOnceRunsInitOnlyOnTheFirstCall) {
    RecordingRuntime runtime;
    EXPECT_EQ(runtime.DoInitOnce(), 1);
    EXPECT_EQ(runtime.DoInitOnce(), 2);
    EXPECT_EQ(runtime.ran, (std::vector<std::string>{"init"}));
}

TEST(Hooks, SuspendCloseAndIdleWithoutAFrameRateChangeNothing) {
    RecordingRuntime runtime;
    runtime.MemoryAt(5, 0) = 1;
    runtime.StringAt(1) = "kept";
    runtime.DoSuspend();
    runtime.DoClose();
    runtime.DoIdle();
    EXPECT_TRUE(runtime.ran.empty());
    EXPECT_EQ(runtime.MemoryAt(5, 0), 1);
    EXPECT_EQ(runtime.StringAt(1), "kept");
    EXPECT_EQ(runtime.LastRedraw, 0);
}

TEST(MouseState, ViewButtonsMapToScriptButtons) {
    struct Case {
        int view;
        double script;
    } cases[] = {
        {2 | 16, 9},        // left with shift
        {8 | 32 | 64, 22},  // right with control and alt
        {4, 64},            // middle
        {128 | 256, 0},     // other bits are dropped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CRunelMouse::ScriptButtons(c.view), c.script) << c.view;
    }
}

TEST(MouseState, PressMoveReleaseAndTheFrameRateFloor) {
    RecordingRuntime runtime;
    runtime.MouseDown(10, 20, 2);
    EXPECT_EQ(runtime.FrameRate, 30);
    runtime.MouseMoved(-5, 420);
    EXPECT_EQ(runtime.MouseButtons, 1);
    EXPECT_EQ(runtime.MouseX, -5);
    EXPECT_EQ(runtime.MouseY, 420);
    runtime.FrameRate = 60;
    runtime.MouseUp(1, 2);
    EXPECT_EQ(runtime.MouseButtons, 0);
    EXPECT_EQ(runtime.FrameRate, 60);
}

namespace {

// The frame timer's clock in these tests: it stands where the test puts it.
std::int32_t testNow = 0;
std::int32_t TestClock() {
    return testNow;
}

}  // namespace

// A redraw is due once more than 1000 / FrameRate whole milliseconds have
// passed since the last; the next-redraw time the pacing waits for is the
// first such count, counted from now.
TEST(FrameTimer, ARedrawIsDueAfterMoreThanAFrameAndTheNextTimeSaysWhen) {
    struct Case {
        double rate;
        std::int32_t lastRedraw;
        std::int32_t now;
        bool redraws;
        std::int32_t dueBefore;
    } cases[] = {
        {30, 1000, 1033, false, 1},  // 33 ms: not more than 33.33
        {30, 1000, 1034, true, 0},
        {7, 1000, 1142, false, 1},  // 142 ms: not more than 142.86
        {7, 1000, 1143, true, 0},
        {40, 1000, 1025, false, 1},  // exactly a frame is not more
        {40, 1000, 1026, true, 0},
        {30, 1000, 1000, false, 34},
        {30, 1000, 5000, true, 0},                      // long overdue: due now
        {30, INT32_MAX - 10, INT32_MIN + 23, true, 0},  // 34 ms across the wrap
        {30, INT32_MAX - 10, INT32_MIN + 22, false, 1},
        {0.01, 1000, 1000, false, 60000},  // a far time is capped at a minute
        {0, 1000, 100000, false, -1},      // no timer at all
        {-30, 1000, 100000, false, -1},
    };
    for (const Case& c : cases) {
        RecordingRuntime runtime;
        runtime.Clock = TestClock;
        runtime.FrameRate = c.rate;
        runtime.LastRedraw = c.lastRedraw;
        testNow = c.now;
        SCOPED_TRACE(testing::Message()
                     << "rate " << c.rate << ", last " << c.lastRedraw << ", now " << c.now);
        EXPECT_EQ(runtime.MillisecondsToNextRedraw(), c.dueBefore);
        runtime.DoIdle();
        EXPECT_EQ(runtime.LastRedraw, c.redraws ? c.now : c.lastRedraw);
        if (c.redraws) {
            // The timer restarts at the reading taken after the request.
            EXPECT_EQ(runtime.MillisecondsToNextRedraw(),
                      static_cast<std::int32_t>(1000 / c.rate) + 1);
        }
    }
}
