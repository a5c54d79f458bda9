// The thin-line rasteriser alone, on the lines of the meter's two traces:
// polylines of 100 points, 400 / 99 pixels apart, at half opacity, through
// the peaks of music at 44.1 kHz as the display scales them. Each frame is
// drawn straight into a 400 × 400 surface's pixels, then stroked by cairo in
// the state the draw context strokes with (width 1, square caps,
// antialiasing, OVER): the baseline, measured in the same run.
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/against_baseline.h"
#include "platform/gui/thin_line.h"
#include "tools/host/test_signal.h"

namespace {

constexpr int kSize = 400;
constexpr int kPoints = 100;
constexpr int kBlock = 512;
constexpr int kFrames = 60;
const CColor kTraceColors[2] = {{255, 255, 255, 127}, {255, 0, 0, 127}};

// Both traces' points in each of kFrames frames, one block of music apart,
// with pixel centres at whole numbers plus a half, as the draw context hands
// them down.
using Trace = std::array<CPoint, kPoints>;
using Frame = std::array<Trace, 2>;

std::vector<Frame> TraceFrames() {
    mv::host::MusicalSignal music(44100);
    std::vector<double> peaks[2];
    float last[2] = {0, 0};
    for (int block = 0; block < kPoints + kFrames; ++block) {
        double peak[2] = {0, 0};
        for (int i = 0; i < kBlock; ++i) {
            float sample[2];
            music.next(sample[0], sample[1]);
            for (int c = 0; c < 2; ++c) {
                peak[c] = std::max(peak[c], std::fabs(static_cast<double>(sample[c] - last[c])));
                last[c] = sample[c];
            }
        }
        for (int c = 0; c < 2; ++c) peaks[c].push_back(peak[c]);
    }
    const double fullScaleStep = 0.5;
    std::vector<Frame> frames(kFrames);
    for (int frame = 0; frame < kFrames; ++frame) {
        for (int c = 0; c < 2; ++c) {
            for (int k = 0; k < kPoints; ++k) {
                double step = peaks[c][static_cast<std::size_t>(frame + k)];
                frames[frame][c][k] = CPoint{k * kSize / (kPoints - 1.0) + 0.5,
                                             (1 - step / fullScaleStep) * kSize + 0.5};
            }
        }
    }
    return frames;
}

void TraceLines(benchmark::State& state) {
    const std::vector<Frame> frames = TraceFrames();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_surface_flush(surface);
    platform::PixelRows pixels{
        reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)),
        cairo_image_surface_get_stride(surface) / 4};
    const platform::PixelBox clip{0, 0, kSize, kSize};
    platform::ThinLineRaster raster;
    std::size_t next = 0;
    const Frame* frame = nullptr;
    mv::bench::AgainstBaseline(
        state, [&] { frame = &frames[next++ % frames.size()]; },
        [&] {
            for (int c = 0; c < 2; ++c) {
                const Trace& trace = (*frame)[c];
                for (int k = 0; k + 1 < kPoints; ++k) {
                    raster.draw(pixels, clip, trace[k], trace[k + 1], kTraceColors[c]);
                }
            }
        },
        [&] {
            cairo_surface_mark_dirty(surface);
            for (int c = 0; c < 2; ++c) {
                const CColor& color = kTraceColors[c];
                cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0,
                                      color.blue / 255.0, color.alpha / 255.0);
                const Trace& trace = (*frame)[c];
                for (int k = 0; k + 1 < kPoints; ++k) {
                    cairo_move_to(cr, trace[k].x, trace[k].y);
                    cairo_line_to(cr, trace[k + 1].x, trace[k + 1].y);
                    cairo_stroke(cr);
                }
            }
            cairo_surface_flush(surface);
        });
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(TraceLines)->UseManualTime();
BENCHMARK_MAIN();
