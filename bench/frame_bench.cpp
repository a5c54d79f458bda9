// The cost of the editor's frames, each against a baseline measured in the
// same run. The plug-in is played 150 blocks of music, a frame after each,
// so that both traces hold real measurements; the baselines draw the same
// primitives (3 images, the pulse, 6 texts, 2 ceilings, 2 × 99 trace
// segments, the 4 lines of the frame) from the same histories straight into
// cairo. Buffers are made before the timed region.
//
//   RenderRequest      the built plug-in's off-screen render request, against
//                      the baseline drawn and read back as straight RGBA
//   ExtremeSampleRate  a render request at 1e9 Hz, against one at 44.1 kHz
//   BackBufferPaint    the paint into a kept back buffer, as the X11 window
//                      paints, against the baseline into a kept surface
//   X11WindowFrame     a whole frame of the editor open in a window of ours
//                      (an X display is needed: scripts/bench.sh starts Xvfb)
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "editor/vest_editor.h"
#include "platform/gui/cairo/cairo_draw_context.h"
#include "plugin/instance.h"
#include "shell/cvest.h"
#include "tools/host/plugin_binary.h"
#include "tools/host/test_host.h"
#include "tools/host/test_signal.h"
#include "tools/os/host_window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSize = 400;
constexpr int kPoints = 100;
constexpr int kBlock = 512;

// What the traces show: each channel's largest step in each of the last 100
// blocks, and the scale of the graph.
struct Traces {
    std::array<double, kPoints> left{};
    std::array<double, kPoints> right{};
    double fullScaleStep = 0.5;
};

// Plays music through the plug-in, a frame after each block, and returns the
// histories it then shows. No audio follows, so later frames show the same.
Traces PlayMusic(mv::host::TestHost& host, float sampleRate) {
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
    explicit PlayedPlugin(float sampleRate) {
        if (host.instantiate(Binary())) traces = PlayMusic(host, sampleRate);
    }
    mv::host::TestHost host;
    Traces traces;
};

cairo_surface_t* Image(const char* name) {
    static const std::string folder = MV_RESOURCES_DIR;
    return cairo_image_surface_create_from_png((folder + "/" + name).c_str());
}

// The frame's primitives drawn straight into cairo.
class BaselineFrame {
public:
    BaselineFrame()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize)),
          images{Image("0.png"), Image("1.png"), Image("2.png")} {}
    ~BaselineFrame() {
        for (cairo_surface_t* image : images) cairo_surface_destroy(image);
        cairo_surface_destroy(surface);
    }
    BaselineFrame(const BaselineFrame&) = delete;
    BaselineFrame& operator=(const BaselineFrame&) = delete;

    void draw(const Traces& traces) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_paint(cr);
        cairo_set_source_surface(cr, images[0], 0, 0);
        cairo_paint(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_rectangle(cr, 0, 0, 120, 110);
        cairo_fill(cr);
        for (int i = 1; i < 3; ++i) {
            cairo_set_source_surface(cr, images[i], 0, 0);
            cairo_paint(cr);
        }
        drawTexts(cr);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, 0.5, 0.5, 0, 0.95);
        line(cr, 100, 15, 390, 15);
        line(cr, 10, 170, 390, 170);
        drawTrace(cr, traces.left, traces.fullScaleStep, 1);
        drawTrace(cr, traces.right, traces.fullScaleStep, 0);
        cairo_set_source_rgba(cr, 1, 0, 0, 1);
        line(cr, 0, 0, 399, 0);
        line(cr, 399, 0, 399, 399);
        line(cr, 399, 399, 0, 399);
        line(cr, 0, 399, 0, 0);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }

    // The pixels as straight RGBA, as the render request hands them over.
    void readBack(unsigned char* rgba) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < kSize; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = 0; x < kSize; ++x, rgba += 4) {
                std::uint32_t pixel = row[x];
                auto alpha = pixel >> 24;
                for (int c = 0; c < 3; ++c) {
                    std::uint32_t channel = (pixel >> (16 - 8 * c)) & 0xFF;
                    rgba[c] = static_cast<unsigned char>(
                        alpha == 255 ? channel
                                     : platform::Unpremultiply(channel, alpha ? alpha : 1));
                }
                rgba[3] = static_cast<unsigned char>(alpha);
            }
        }
    }

private:
    static void line(cairo_t* cr, double x1, double y1, double x2, double y2) {
        cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
        cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
        cairo_stroke(cr);
    }

    static void drawTexts(cairo_t* cr) {
        cairo_select_font_face(cr, "Courier New", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 11);
        static const char* const texts[] = {"v",
                                            "20260721",
                                            "LEFT channel = White",
                                            "RIGHT channel = Red",
                                            "1970/1980 typical ceiling",
                                            "1990 typical ceiling"};
        static const double at[][2] = {{15, 96},  {22, 96},  {10, 381},
                                       {10, 391}, {10, 166}, {160, 11}};
        for (int i = 0; i < 6; ++i) {
            cairo_set_source_rgba(cr, 1, 1, 0, 0.5);
            cairo_move_to(cr, at[i][0], at[i][1]);
            cairo_show_text(cr, texts[i]);
        }
    }

    static void drawTrace(cairo_t* cr, const std::array<double, kPoints>& history, double step,
                          double greenBlue) {
        cairo_set_source_rgba(cr, 1, greenBlue, greenBlue, 0.5);
        for (int k = 0; k + 1 < kPoints; ++k) {
            line(cr, k * 400.0 / 99, (1 - history[k] / step) * 400, (k + 1) * 400.0 / 99,
                 (1 - history[k + 1] / step) * 400);
        }
    }

    cairo_surface_t* surface;
    cairo_surface_t* images[3];
};

// Times two steps in turn, each after an untimed preparation, and reports
// each one's time per frame and their ratio; the manual time is the first
// step's.
template <typename Prepare, typename Measured, typename Baseline>
void AgainstBaseline(benchmark::State& state, Prepare prepare, Measured measured,
                     Baseline baseline) {
    Clock::duration measuredTime{}, baselineTime{};
    for (auto _ : state) {
        prepare();
        auto start = Clock::now();
        measured();
        auto middle = Clock::now();
        baseline();
        auto end = Clock::now();
        measuredTime += middle - start;
        baselineTime += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    double frames = static_cast<double>(state.iterations());
    double measuredUs = std::chrono::duration<double, std::micro>(measuredTime).count() / frames;
    double baselineUs = std::chrono::duration<double, std::micro>(baselineTime).count() / frames;
    state.counters["plugin_us_per_frame"] = measuredUs;
    state.counters["baseline_us_per_frame"] = baselineUs;
    state.counters["ratio"] = measuredUs / baselineUs;
}

template <typename Measured, typename Baseline>
void AgainstBaseline(benchmark::State& state, Measured measured, Baseline baseline) {
    AgainstBaseline(
        state, [] {}, measured, baseline);
}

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

void ExtremeSampleRate(benchmark::State& state) {
    static PlayedPlugin extreme(1e9f);
    static PlayedPlugin usual(44100.0f);
    std::vector<unsigned char> pixels(kSize * kSize * 4);
    if (!extreme.host.renderEditorInto(pixels.data())) {
        state.SkipWithError("the plug-in painted nothing");
        return;
    }
    AgainstBaseline(
        state, [&] { extreme.host.renderEditorInto(pixels.data()); },
        [&] { usual.host.renderEditorInto(pixels.data()); });
}

void BackBufferPaint(benchmark::State& state) {
    static mv::host::TestHost host;
    static Traces traces = [] {
        host.instantiate(&CreatePluginInstance);
        return PlayMusic(host, 44100.0f);
    }();
    auto* effect = static_cast<CVeST*>(static_cast<AudioEffect*>(host.effect()->object));
    CRect size{0, 0, kSize, kSize};
    CVeSTView view(size, effect);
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
        [&] { baseline.draw(traces); });
    cairo_surface_destroy(backBuffer);
}

void X11WindowFrame(benchmark::State& state) {
    static PlayedPlugin plugin(44100.0f);
    mv::host::HostWindow window(100, 100, kSize, kSize);
    if (!window.ok() || plugin.host.openEditorLikeARealHost(window.handle()).openAnswer != 1) {
        state.SkipWithError("no X display to open the editor on");
        return;
    }
    BaselineFrame baseline;
    AgainstBaseline(
        state,
        // A frame is due more than 1000 / 30 ms after the last one.
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(34)); },
        [&] { plugin.host.dispatch(effEditIdle); }, [&] { baseline.draw(plugin.traces); });
    plugin.host.dispatch(effEditClose);
}

BENCHMARK(RenderRequest)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ExtremeSampleRate)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BackBufferPaint)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(X11WindowFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
