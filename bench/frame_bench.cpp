// The cost of the editor's frames, each against a baseline measured in the
// same run. The plug-in is played 150 blocks of music, a frame after each,
// so that both traces hold real measurements; the baselines draw the same
// primitives from the same histories straight into the back end's library
// (bench/baseline_frame.h: cairo on Linux, GDI+ on Windows). Buffers are
// made before the timed region.
//
//   RenderRequest      the built plug-in's off-screen render request, against
//                      the baseline drawn and read back as straight RGBA
//   ExtremeSampleRate  a render request at 1e9 Hz, against one at 44.1 kHz
//   NonFiniteAudio     a render request after music laced with NaNs,
//                      infinities and the largest floats, against one after
//                      the music alone
//   BackBufferPaint    (Linux) the paint into a kept back buffer, as the X11
//                      window paints, against the baseline into a kept surface
//   X11WindowFrame     (Linux) a whole frame of the plug-in's view in an X11
//                      window: paint into the kept back buffer, copy to the
//                      window (an X display is needed: scripts/bench.sh
//                      starts Xvfb)
//   X11WindowFrameAtPace  (Linux) the same at 30 frames a second, as the
//                      open editor paints, against the baseline drawn
//                      right after each (no audio between the frames: the
//                      traces stand still, only the logo block changes)
//   WholeFramesAtPace  (Linux) frames of the view into a kept back buffer at
//                      30 frames a second with 1/30 s of music before each,
//                      each drawn whole
//   RetainedFramesAtPace  (Linux) the same, each drawn only where it differs
//                      from the last, as the X11 window draws them
//   Win32WindowFrame   (Windows) a whole frame of the editor open in a window
//                      of ours: the idle that asks for it and the message
//                      loop, whose timer turn paints it
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "bench/against_baseline.h"
#include "bench/baseline_frame.h"
#include "tools/host/plugin_binary.h"
#include "tools/host/test_host.h"
#include "tools/host/test_signal.h"
#include "tools/os/host_window.h"

#ifndef _WIN32
#include <cairo.h>

#include "editor/vest_editor.h"
#include "platform/gui/cairo/cairo_draw_context.h"
#include "platform/gui/cairo/retained_frame.h"
#include "platform/gui/frame.h"
#include "plugin/instance.h"
#include "shell/cvest.h"
#endif

namespace {

using mv::bench::AgainstBaseline;
using mv::bench::BaselineFrame;
using mv::bench::kPoints;
using mv::bench::kSize;
using mv::bench::Traces;
constexpr int kBlock = 512;

// Every 61st sample of the laced music: NaN, the infinities, the largest
// floats of both signs, in turn.
float Laced(int sample, float music) {
    static const float odd[] = {
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max()};
    return sample % 61 == 0 ? odd[sample / 61 % 5] : music;
}

// Plays music through the plug-in, a frame after each block, and returns the
// histories it then shows (of the music alone when laced). No audio follows,
// so later frames show the same.
Traces PlayMusic(mv::host::TestHost& host, float sampleRate, bool laced = false) {
    host.startLikeARealHost(sampleRate, kBlock);
    mv::host::MusicalSignal signal(44100);
    mv::host::ChannelBuffers<float> in(2, kBlock), out(2, kBlock);
    std::vector<unsigned char> pixels(kSize * kSize * 4);
    Traces traces;
    traces.fullScaleStep = 44100.0 / (2.0 * sampleRate);
    double last[2] = {0, 0};
    for (int block = 0; block < 150; ++block) {
        double peak[2] = {0, 0};
        for (int i = 0; i < kBlock; ++i) {
            signal.next(in.channel(0)[i], in.channel(1)[i]);
            for (int c = 0; c < 2; ++c) {
                peak[c] = std::max(peak[c], std::fabs(in.channel(c)[i] - last[c]));
                last[c] = in.channel(c)[i];
            }
        }
        if (laced) {
            for (int i = 0; i < kBlock; ++i) {
                in.channel(0)[i] = Laced(block * kBlock + i, in.channel(0)[i]);
                in.channel(1)[i] = Laced(block * kBlock + i + 30, in.channel(1)[i]);
            }
        }
        host.processFloat(in.data(), out.data(), kBlock);
        host.renderEditorInto(pixels.data());
        std::copy(traces.left.begin() + 1, traces.left.end(), traces.left.begin());
        std::copy(traces.right.begin() + 1, traces.right.end(), traces.right.begin());
        traces.left.back() = peak[0];
        traces.right.back() = peak[1];
    }
    return traces;
}

mv::host::PluginBinary& Binary() {
    static mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
    return binary;
}

// The built plug-in after music, at a sample rate.
struct PlayedPlugin {
    explicit PlayedPlugin(float sampleRate, bool laced = false) {
        if (host.instantiate(Binary())) traces = PlayMusic(host, sampleRate, laced);
    }
    mv::host::TestHost host;
    Traces traces;
};

void RenderRequest(benchmark::State& state) {
    static PlayedPlugin plugin(44100.0f);
    std::vector<unsigned char> pixels(kSize * kSize * 4), baselinePixels(pixels.size());
    if (!plugin.host.renderEditorInto(pixels.data())) {
        state.SkipWithError("the plug-in painted nothing");
        return;
    }
    BaselineFrame baseline;
    AgainstBaseline(
        state, [&] { plugin.host.renderEditorInto(pixels.data()); },
        [&] {
            baseline.draw(plugin.traces);
            baseline.readBack(baselinePixels.data());
        });
}

// A frame of the plug-in played as given against one played music at
// 44.1 kHz: what an unusual history costs beyond a usual one.
void AgainstUsualFrame(benchmark::State& state, PlayedPlugin& unusual) {
    static PlayedPlugin usual(44100.0f);
    std::vector<unsigned char> pixels(kSize * kSize * 4);
    if (!unusual.host.renderEditorInto(pixels.data())) {
        state.SkipWithError("the plug-in painted nothing");
        return;
    }
    AgainstBaseline(
        state, [&] { unusual.host.renderEditorInto(pixels.data()); },
        [&] { usual.host.renderEditorInto(pixels.data()); });
}

void ExtremeSampleRate(benchmark::State& state) {
    static PlayedPlugin extreme(1e9f);
    AgainstUsualFrame(state, extreme);
}

void NonFiniteAudio(benchmark::State& state) {
    static PlayedPlugin laced(44100.0f, true);
    AgainstUsualFrame(state, laced);
}

// A frame is due more than 1000 / 30 ms after the last one.
void WaitForTheNextFrame() {
    std::this_thread::sleep_for(std::chrono::milliseconds(34));
}

#ifdef _WIN32

void Win32WindowFrame(benchmark::State& state) {
    static PlayedPlugin plugin(44100.0f);
    mv::host::HostWindow window(100, 100, kSize, kSize);
    if (!window.ok() || plugin.host.openEditorLikeARealHost(window.handle()).openAnswer != 1) {
        state.SkipWithError("no window system to open the editor in");
        return;
    }
    mv::host::PumpEvents(50);
    BaselineFrame baseline;
    AgainstBaseline(
        state, WaitForTheNextFrame,
        [&] {
            plugin.host.dispatch(effEditIdle);
            mv::host::PumpEvents();
        },
        [&] { baseline.draw(plugin.traces); });
    plugin.host.dispatch(effEditClose);
}
#else
// The plug-in in this process, after music, for the cases that reach its
// view directly.
struct InProcessPlugin {
    InProcessPlugin() {
        host.instantiate(&CreatePluginInstance);
        traces = PlayMusic(host, 44100.0f);
    }
    CVeST* effect() const {
        return static_cast<CVeST*>(static_cast<AudioEffect*>(host.effect()->object));
    }
    mv::host::TestHost host;
    Traces traces;
};

InProcessPlugin& ThePlugin() {
    static InProcessPlugin plugin;
    return plugin;
}

void BackBufferPaint(benchmark::State& state) {
    InProcessPlugin& plugin = ThePlugin();
    CRect size{0, 0, kSize, kSize};
    CVeSTView view(size, plugin.effect());
    cairo_surface_t* backBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    BaselineFrame baseline;
    AgainstBaseline(
        state,
        [&] {
            // What the window's paint does before it copies to the window.
            platform::CairoDrawContext context(backBuffer);
            context.setFillColor(kBlackCColor);
            context.drawRect(size, kDrawFilled);
            view.draw(&context);
            cairo_surface_flush(backBuffer);
        },
        [&] { baseline.draw(plugin.traces); });
    cairo_surface_destroy(backBuffer);
}

// The plug-in's view in a frame of its own in an X11 window, painted in
// full and shown as the editor's window does at each frame, after a wait
// of its own. An open editor paints from its pacing thread whenever a frame
// is due; a frame without an editor has no timer, so only the timed step
// paints.
template <typename Wait>
void X11WindowFrames(benchmark::State& state, Wait wait) {
    InProcessPlugin& plugin = ThePlugin();
    mv::host::HostWindow window(100, 100, kSize, kSize);
    CRect size{0, 0, kSize, kSize};
    auto* frame = new CFrame(size, window.ok() ? window.handle() : nullptr, nullptr);
    if (!frame->isOpen()) {
        frame->forget();
        state.SkipWithError("no X display to open the window on");
        return;
    }
    frame->addView(new CVeSTView(size, plugin.effect()));
    frame->idle();  // the first paint, for the window's mapping
    BaselineFrame baseline;
    AgainstBaseline(
        state, wait,
        [&] {
            frame->invalid(size);
            frame->idle();
        },
        [&] { baseline.draw(plugin.traces); });
    frame->forget();
}

// Back to back.
void X11WindowFrame(benchmark::State& state) {
    X11WindowFrames(state, [] {});
}

// At the editor's 30 frames a second: what the caches and the processor
// keep of a frame until the next one shows.
void X11WindowFrameAtPace(benchmark::State& state) {
    X11WindowFrames(state, WaitForTheNextFrame);
}

// The view as a window's client: the frame's black, then the view.
class ViewClient : public platform::WindowClient {
public:
    explicit ViewClient(CVeSTView& view) : view(view) {}
    void paint(CDrawContext& context, const CRect& area) override {
        context.setFillColor(kBlackCColor);
        context.drawRect(area, kDrawFilled);
        view.draw(&context);
    }
    platform::TimerTurn timerTurn() override { return {}; }
    CMouseEventResult mouseDown(CPoint, std::int32_t) override { return kMouseEventHandled; }
    void mouseUp(CPoint, std::int32_t) override {}
    void mouseMoved(CPoint, std::int32_t) override {}

private:
    CVeSTView& view;
};

// Frames of the view into a kept back buffer as the open editor paints
// them: a 1/30 s of music played before each, so that the traces move, and
// a frame due every 1000 / 30 ms; paint(client, backBuffer) draws one.
template <typename Paint>
void FramesFollowingTheMusic(benchmark::State& state, Paint paint) {
    InProcessPlugin& plugin = ThePlugin();
    CRect size{0, 0, kSize, kSize};
    CVeSTView view(size, plugin.effect());
    ViewClient client(view);
    cairo_surface_t* backBuffer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    mv::host::MusicalSignal signal(44100);
    constexpr int kFrameBlock = 1470;  // 1/30 s at 44.1 kHz
    mv::host::ChannelBuffers<float> in(2, kFrameBlock), out(2, kFrameBlock);
    BaselineFrame baseline;
    AgainstBaseline(
        state,
        [&] {
            for (int i = 0; i < kFrameBlock; ++i) signal.next(in.channel(0)[i], in.channel(1)[i]);
            plugin.host.processFloat(in.data(), out.data(), kFrameBlock);
            WaitForTheNextFrame();
        },
        [&] {
            paint(client, backBuffer);
            cairo_surface_flush(backBuffer);
        },
        [&] { baseline.draw(plugin.traces); });
    cairo_surface_destroy(backBuffer);
}

// Each frame drawn whole, as the window drew them before it kept the last.
void WholeFramesAtPace(benchmark::State& state) {
    FramesFollowingTheMusic(state, [](ViewClient& client, cairo_surface_t* backBuffer) {
        platform::CairoDrawContext context(backBuffer);
        client.paint(context, CRect{0, 0, kSize, kSize});
    });
}

// Each frame drawn only where it differs from the last, as the X11 window
// draws them (platform::RetainedFrame).
void RetainedFramesAtPace(benchmark::State& state) {
    std::unique_ptr<platform::RetainedFrame> retained;
    FramesFollowingTheMusic(state, [&](ViewClient& client, cairo_surface_t* backBuffer) {
        if (!retained) retained = std::make_unique<platform::RetainedFrame>(backBuffer);
        retained->paint(client, platform::PixelBox{0, 0, kSize, kSize});
    });
}
#endif

BENCHMARK(RenderRequest)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ExtremeSampleRate)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(NonFiniteAudio)->UseManualTime()->Unit(benchmark::kMicrosecond);
#ifdef _WIN32
BENCHMARK(Win32WindowFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(100);
#else
BENCHMARK(BackBufferPaint)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(X11WindowFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(X11WindowFrameAtPace)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
// After the cases above: these play music on into the plug-in.
BENCHMARK(WholeFramesAtPace)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(RetainedFramesAtPace)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);
#endif

}  // namespace

BENCHMARK_MAIN();
