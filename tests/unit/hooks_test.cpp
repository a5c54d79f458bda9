#include <gtest/gtest.h>

#include "platform/os/system.h"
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

TEST(FrameTimer, ARedrawIsDueOnlyAfterMoreThanAFrameOfTime) {
    RecordingRuntime runtime;
    runtime.FrameRate = 30;  // a frame every 33.33 ms
    std::int32_t now = platform::ClockMilliseconds();
    runtime.LastRedraw = now - 20;
    runtime.DoIdle();
    EXPECT_EQ(runtime.LastRedraw, now - 20);  // not yet

    runtime.LastRedraw = platform::ClockMilliseconds() - 40;
    runtime.DoIdle();
    std::int32_t after = platform::ClockMilliseconds();
    EXPECT_GE(runtime.LastRedraw, after - 5);  // due: the timer restarted
    EXPECT_LE(runtime.LastRedraw, after);

    runtime.FrameRate = 0;  // no timed redraws at all
    runtime.LastRedraw = after - 100000;
    runtime.DoIdle();
    EXPECT_EQ(runtime.LastRedraw, after - 100000);
}
