// The cost of one full frame of the editor's gfx section, painted off screen
// through the built plug-in's render request, against a baseline measured in
// the same run: the same primitives drawn straight into a cairo surface of
// the same size (made, cleared and read back the same way).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "tools/host/plugin_binary.h"
#include "tools/host/test_host.h"
#include "tools/host/test_signal.h"

namespace {

// The plug-in after some music, so that both traces have shape.
mv::host::TestHost& PluginAfterMusic() {
    static mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
    static mv::host::TestHost host;
    static bool started = [] {
        if (!host.instantiate(binary)) return false;
        host.startLikeARealHost(44100.0f, 512);
        mv::host::MusicalSignal signal(44100);
        mv::host::ChannelBuffers<float> in(2, 512), out(2, 512);
        for (int block = 0; block < 100; ++block) {
            for (int i = 0; i < 512; ++i) signal.next(in.channel(0)[i], in.channel(1)[i]);
            host.processFloat(in.data(), out.data(), 512);
            host.renderEditor();
        }
        return true;
    }();
    (void)started;
    return host;
}

cairo_surface_t* Image(const char* name) {
    static const std::string folder = MV_RESOURCES_DIR;
    return cairo_image_surface_create_from_png((folder + "/" + name).c_str());
}

// The frame's primitives straight into cairo: 3 images, the pulse, 6 texts,
// 2 ceilings, 2 × 99 trace segments and the 4 lines of the frame.
std::vector<unsigned char> BaselineFrame(cairo_surface_t* const images[3], const double* left,
                                         const double* right) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 400);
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
    cairo_select_font_face(cr, "Courier New", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    const char* texts[] = {"v",
                           "20260721",
                           "LEFT channel = White",
                           "RIGHT channel = Red",
                           "1970/1980 typical ceiling",
                           "1990 typical ceiling"};
    const double at[][2] = {{15, 96}, {22, 96}, {10, 381}, {10, 391}, {10, 166}, {160, 11}};
    for (int i = 0; i < 6; ++i) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, texts[i], &extents);
        cairo_set_source_rgba(cr, 1, 1, 0, 0.5);
        cairo_move_to(cr, at[i][0], at[i][1]);
        cairo_show_text(cr, texts[i]);
    }
    cairo_set_line_width(cr, 1);
    auto line = [cr](double x1, double y1, double x2, double y2) {
        cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
        cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
        cairo_stroke(cr);
    };
    cairo_set_source_rgba(cr, 0.5, 0.5, 0, 0.95);
    line(100, 15, 390, 15);
    line(10, 170, 390, 170);
    for (const double* history : {left, right}) {
        cairo_set_source_rgba(cr, 1, history == left ? 1 : 0, history == left ? 1 : 0, 0.5);
        for (int k = 0; k < 99; ++k) {
            line(k * 400.0 / 99, (1 - history[k] / 0.5) * 400, (k + 1) * 400.0 / 99,
                 (1 - history[k + 1] / 0.5) * 400);
        }
    }
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    line(0, 0, 399, 0);
    line(399, 0, 399, 399);
    line(399, 399, 0, 399);
    line(0, 399, 0, 0);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> rgba(data, data + 400 * 400 * 4);
    cairo_surface_destroy(surface);
    return rgba;
}

void EditorFrameAgainstCairo(benchmark::State& state) {
    mv::host::TestHost& host = PluginAfterMusic();
    if (host.renderEditor().empty()) {
        state.SkipWithError("the plug-in painted nothing");
        return;
    }
    cairo_surface_t* images[3] = {Image("0.png"), Image("1.png"), Image("2.png")};
    double left[100], right[100];
    for (int k = 0; k < 100; ++k) {
        left[k] = 0.1 + 0.05 * std::sin(k * 0.3);
        right[k] = 0.2 + 0.1 * std::cos(k * 0.2);
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration pluginTime{}, baselineTime{};
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(host.renderEditor());
        auto middle = Clock::now();
        benchmark::DoNotOptimize(BaselineFrame(images, left, right));
        auto end = Clock::now();
        pluginTime += middle - start;
        baselineTime += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    double frames = static_cast<double>(state.iterations());
    double pluginUs = std::chrono::duration<double, std::micro>(pluginTime).count() / frames;
    double baselineUs = std::chrono::duration<double, std::micro>(baselineTime).count() / frames;
    state.counters["plugin_us_per_frame"] = pluginUs;
    state.counters["baseline_us_per_frame"] = baselineUs;
    state.counters["ratio"] = pluginUs / baselineUs;
    for (cairo_surface_t* image : images) cairo_surface_destroy(image);
}

BENCHMARK(EditorFrameAgainstCairo)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
