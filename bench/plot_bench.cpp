// What mvhost's --plot adds to the analysis of a file: ten seconds of stereo
// music played block by block through the built plug-in with the whole-file
// statistics of both channels, as a measure-only run does (reading the file
// aside), against the same run that also keeps the plot's column maxima,
// both in the same iteration. The ratio is the median of the iterations'
// ratios of the plotting run's time to the plain one's, which a burst of
// load on a shared machine moves little.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "tools/host/plugin_binary.h"
#include "tools/host/slew_plot.h"
#include "tools/host/slew_statistics.h"
#include "tools/host/test_host.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRate = 44100;
constexpr int kBlock = 512;
constexpr int kSeconds = 10;

// Chords with noise in them, a little louder on the left; a few hundred
// samples a second over the lower ceiling, as bright music has.
std::vector<float> Music(int channel, long long frames) {
    std::vector<float> samples(static_cast<std::size_t>(frames));
    unsigned noise = 12345u + static_cast<unsigned>(channel);
    for (long long i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        noise = noise * 1664525u + 1013904223u;
        const double hiss = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.6;
        const double chord = std::sin(2 * M_PI * 220 * t) + 0.5 * std::sin(2 * M_PI * 277 * t) +
                             0.3 * std::sin(2 * M_PI * 330 * t);
        samples[static_cast<std::size_t>(i)] =
            static_cast<float>((channel == 0 ? 0.3 : 0.25) * chord + hiss * std::fabs(std::sin(t)));
    }
    return samples;
}

class Run {
public:
    Run() : binary_(mv::host::PluginBesideExecutable()) {
        host_.setLogging(false);
        if (binary_.loaded() && host_.instantiate(binary_)) {
            host_.startLikeARealHost(static_cast<float>(kRate), kBlock);
        }
        for (int c = 0; c < 2; ++c) music_[c] = Music(c, frames_);
    }
    bool ready() const { return host_.effect() != nullptr; }

    // The whole signal block by block; with an envelope, its columns too.
    void play(mv::host::SlewEnvelope* envelope) {
        const mv::host::Ceilings ceilings = mv::host::CeilingsAt(kRate);
        std::vector<mv::host::ChannelStatistics> statistics(
            2, mv::host::ChannelStatistics(ceilings, kRate / 30));
        for (long long first = 0; first < frames_; first += kBlock) {
            for (int c = 0; c < 2; ++c) {
                const float* samples = music_[c].data() + first;
                std::copy(samples, samples + kBlock, in_.channel(c));
                statistics[static_cast<std::size_t>(c)].add(in_.channel(c), kBlock, first);
                if (envelope) envelope->addSamples(c, first, in_.channel(c), kBlock);
            }
            host_.processFloat(in_.data(), out_.data(), kBlock);
        }
        benchmark::DoNotOptimize(statistics.data());
    }
    long long frames() const { return frames_; }

private:
    mv::host::PluginBinary binary_;
    mv::host::TestHost host_;
    long long frames_ = static_cast<long long>(kRate) * kSeconds;
    std::vector<float> music_[2];
    mv::host::ChannelBuffers<float> in_{2, kBlock};
    mv::host::ChannelBuffers<float> out_{2, kBlock};
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void AnalysisWithPlot(benchmark::State& state) {
    static Run run;
    if (!run.ready()) {
        state.SkipWithError("the plug-in beside the benchmark did not start");
        return;
    }
    Clock::duration plain{}, plotting{};
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto start = Clock::now();
        run.play(nullptr);
        const auto afterPlain = Clock::now();
        mv::host::SlewEnvelope envelope(run.frames(),
                                        mv::host::SlewPlotColumns(mv::host::kDefaultPlotWidth));
        run.play(&envelope);
        benchmark::DoNotOptimize(envelope.largest(0, 0));
        const auto end = Clock::now();
        plain += afterPlain - start;
        plotting += end - afterPlain;
        ratios.push_back(Seconds(end - afterPlain) / Seconds(afterPlain - start));
        state.SetIterationTime(Seconds(end - afterPlain));
    }
    const double frames = static_cast<double>(state.iterations() * run.frames());
    state.counters["plain_Mframes_per_s"] = frames / Seconds(plain) / 1e6;
    state.counters["plot_Mframes_per_s"] = frames / Seconds(plotting) / 1e6;
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["ratio"] = ratios[ratios.size() / 2];
}
BENCHMARK(AnalysisWithPlot)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
