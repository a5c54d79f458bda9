// One instance driven from three threads at once, as hosts do: an audio
// thread processing blocks, a control thread saving and loading the state
// (and later suspending and resuming), and an editor thread stepping the
// histories as drawn frames do; at last with the editor open in a window,
// whose own timer paints from a thread of its own on Linux.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "editor/vest_editor.h"
#include "effect_probe.h"
#include "platform/gui/platform_window.h"
#include "shell/render_request.h"
#include "tools/os/host_window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 256;

// A reproducible stereo signal in blocks, with one large jump on each channel.
struct Signal {
    std::vector<std::vector<float>> left, right;
    double largestLeft = 0, largestRight = 0;

    explicit Signal(int blocks) {
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> step(-0.05f, 0.05f);
        float l = 0, r = 0;
        double lastL = 0, lastR = 0;
        for (int b = 0; b < blocks; ++b) {
            std::vector<float> blockL(kFrames), blockR(kFrames);
            for (int i = 0; i < kFrames; ++i) {
                l = std::clamp(l + step(random), -0.5f, 0.5f);
                r = std::clamp(r + step(random), -0.5f, 0.5f);
                if (b == blocks / 3 && i == 100) l = 0.95f;
                if (b == 2 * blocks / 3 && i == 7) r = -0.9f;
                blockL[i] = l;
                blockR[i] = r;
                largestLeft = std::max(largestLeft, std::fabs(double(l) - lastL));
                largestRight = std::max(largestRight, std::fabs(double(r) - lastR));
                lastL = l;
                lastR = r;
            }
            left.push_back(blockL);
            right.push_back(blockR);
        }
    }
};

// A drawn frame's history step, under the lock every editor entry takes.
struct Points {
    double left, right;
};
Points StepAndRead(EffectInstance& instance) {
    auto* host = static_cast<CVeST*>(instance.aeffect->object);
    auto lock = host->lockControl();
    instance.historyStep();
    return {instance.newestLeft(), instance.newestRight()};
}

void RunFor(std::chrono::milliseconds duration, const std::function<void()>& body) {
    auto end = Clock::now() + duration;
    while (Clock::now() < end) body();
}

}  // namespace

TEST(ThreadStress, NoPeakIsLostOrCountedTwiceWhileStateIsSavedAndLoaded) {
    EffectInstance instance;
    instance.resume();
    std::vector<float> chunk = {-1000.0f, 0.5f, 0.25f};
    instance.dispatch(effSetChunk, 0, 12, chunk.data());  // the first load's restart, before audio
    Signal signal(12000);

    std::atomic<bool> audioDone{false};
    std::thread audio([&] {
        for (size_t b = 0; b < signal.left.size(); ++b) {
            instance.process(signal.left[b], signal.right[b]);
        }
        audioDone = true;
    });
    std::thread control([&] {
        while (!audioDone) {
            void* data = nullptr;
            VstIntPtr size = instance.dispatch(effGetChunk, 0, 0, &data);
            std::vector<unsigned char> saved(static_cast<const unsigned char*>(data),
                                             static_cast<const unsigned char*>(data) + size);
            instance.dispatch(effSetChunk, 0, size, saved.data());
        }
    });
    std::vector<Points> points;
    while (!audioDone) {
        points.push_back(StepAndRead(instance));
    }
    audio.join();
    control.join();
    points.push_back(StepAndRead(instance));  // what the last frames left

    double maxLeft = 0, maxRight = 0;
    for (const Points& p : points) {
        EXPECT_LE(p.left, signal.largestLeft);
        EXPECT_LE(p.right, signal.largestRight);
        maxLeft = std::max(maxLeft, p.left);
        maxRight = std::max(maxRight, p.right);
    }
    EXPECT_EQ(maxLeft, signal.largestLeft);
    EXPECT_EQ(maxRight, signal.largestRight);
    EXPECT_GT(points.size(), 10u);
}

// For 1.5 s: an audio thread loops a signal, a control thread repeats its
// step, and this thread, the editor's, repeats its own.
namespace {

void RunThreeThreads(EffectInstance& instance, const std::function<void()>& controlStep,
                     const std::function<void()>& editorStep) {
    Signal signal(64);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        for (size_t b = 0; !stop; b = (b + 1) % signal.left.size()) {
            instance.process(signal.left[b], signal.right[b]);
        }
    });
    std::thread control([&] {
        while (!stop) controlStep();
    });
    RunFor(std::chrono::milliseconds(1500), editorStep);
    stop = true;
    audio.join();
    control.join();
}

}  // namespace

TEST(ThreadStress, SuspendAndResumeDuringAudioAndFrames) {
    EffectInstance instance;
    instance.resume();
    int round = 0;
    RunThreeThreads(
        instance,
        [&] {
            instance.dispatch(effMainsChanged, 0, ++round % 2);
            void* data = nullptr;
            instance.dispatch(effGetChunk, 0, 0, &data);
        },
        [&] {
            Points p = StepAndRead(instance);
            EXPECT_LE(p.left, 2.0);
        });
}

TEST(ThreadStress, WholeFramesArePaintedWhileAudioRunsAndStateMoves) {
    EffectInstance instance;
    instance.resume();
    std::vector<float> chunk = {-1000.0f, 1, 2, 3};
    std::vector<unsigned char> pixels(400 * 400 * 4);
    RenderEditorRequest request = RenderRequestInto(pixels.data(), pixels.size(), 400, 400);
    int painted = 0;
    RunThreeThreads(
        instance,
        [&] {
            instance.dispatch(effSetChunk, 0, 16, chunk.data());
            instance.dispatch(effMainsChanged, 0, 1);
        },
        [&] {
            painted += static_cast<int>(
                instance.dispatch(effVendorSpecific, kRenderEditorRequest, 0, &request));
        });
    EXPECT_GT(painted, 5);
}

namespace {

// Whether a painted picture (straight RGBA, 400 wide) shows the frame's red
// edges, which every whole frame draws last.
bool ShowsTheRedFrame(const std::vector<std::uint8_t>& rgba) {
    auto red = [&](std::size_t x, std::size_t y) {
        const std::uint8_t* p = &rgba[(y * 400 + x) * 4];
        return p[0] >= 250 && p[1] <= 4 && p[2] <= 4;
    };
    return rgba.size() == 400u * 400u * 4u && red(0, 200) && red(399, 200);
}

}  // namespace

// Two paints at once while audio runs: a window paint on one thread (what a
// frame does: black, then the view into the window's context) and render
// requests on another. Each paint holds the control lock with its own
// context, so each picture comes out whole.
TEST(ThreadStress, AWindowPaintAndRenderRequestsAtOnceEachGetTheirWholePicture) {
    EffectInstance instance;
    instance.resume();
    // The sample section sets the graph's size; whole frames come after it.
    instance.process(std::vector<float>(kFrames), std::vector<float>(kFrames));
    auto* effect = static_cast<CVeST*>(instance.aeffect->object);
    CVeSTView view(CRect{0, 0, 400, 400}, effect);
    std::vector<unsigned char> pixels(400 * 400 * 4);
    RenderEditorRequest request = RenderRequestInto(pixels.data(), pixels.size(), 400, 400);
    int windowPaints = 0, wholeWindowPaints = 0, renders = 0, wholeRenders = 0;
    RunThreeThreads(
        instance,
        [&] {
            auto window = platform::CreateImageContext(400, 400);
            window->context().setFillColor(kBlackCColor);
            window->context().drawRect(CRect{0, 0, 400, 400}, kDrawFilled);
            view.draw(&window->context());
            ++windowPaints;
            wholeWindowPaints += ShowsTheRedFrame(window->rgba());
        },
        [&] {
            if (instance.dispatch(effVendorSpecific, kRenderEditorRequest, 0, &request) == 1) {
                ++renders;
                wholeRenders += ShowsTheRedFrame(pixels);
            }
        });
    // Under ThreadSanitizer a paint takes a good part of a second's tenth.
    EXPECT_GT(windowPaints, 0);
    EXPECT_GT(renders, 0);
    EXPECT_EQ(wholeWindowPaints, windowPaints);
    EXPECT_EQ(wholeRenders, renders);
}

// The editor open in a real window, painted by its own timer, while audio
// runs, the state is saved and loaded, render requests come and the host
// idles the editor and handles its window's events; then the effect is
// closed with the editor still open and its timer running.
TEST(ThreadStress, AnOpenEditorsTimerWhileAllElseRunsThenTheEffectCloses) {
    mv::host::HostWindow window(0, 0, 400, 400);
    if (!window.ok()) {
        GTEST_SKIP() << "no window system";
    }
    auto instance = std::make_unique<EffectInstance>();
    instance->resume();
    ASSERT_EQ(instance->dispatch(effEditOpen, 0, 0, window.handle()), 1);
    std::vector<unsigned char> pixels(400 * 400 * 4);
    RenderEditorRequest request = RenderRequestInto(pixels.data(), pixels.size(), 400, 400);
    RunThreeThreads(
        *instance,
        [&] {
            void* data = nullptr;
            VstIntPtr size = instance->dispatch(effGetChunk, 0, 0, &data);
            std::vector<unsigned char> saved(static_cast<const unsigned char*>(data),
                                             static_cast<const unsigned char*>(data) + size);
            instance->dispatch(effSetChunk, 0, size, saved.data());
            instance->dispatch(effVendorSpecific, kRenderEditorRequest, 0, &request);
        },
        [&] {
            instance->dispatch(effEditIdle);
            mv::host::PumpEvents(1);
        });
    instance.reset();
    EXPECT_TRUE(window.children().empty());
}
