// The cost of the plug-in's audio path, called through the AEffect of the
// built plug-in as a host calls it, against a baseline measured in the same
// run on the same buffers: a plain loop that copies input to output and keeps
// each channel's largest |x[n] - x[n-1]|.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/host/plugin_binary.h"

namespace {

VstTimeInfo timeInfo{};

// A host that answers without logging, so that the plug-in's own cost shows.
VstIntPtr LeanHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    switch (opcode) {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterGetTime:
            return reinterpret_cast<VstIntPtr>(&timeInfo);
        default:
            return 0;
    }
}

AEffect* RunningPlugin() {
    static mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
    static AEffect* effect = [] {
        auto entry = binary.entry("VSTPluginMain");
        AEffect* e = entry ? entry(LeanHost) : nullptr;
        if (e) {
            e->dispatcher(e, effOpen, 0, 0, nullptr, 0);
            e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
            e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0);
        }
        return e;
    }();
    return effect;
}

template <typename T>
struct Buffers {
    explicit Buffers(int frames)
        : in{std::vector<T>(frames), std::vector<T>(frames)},
          out{std::vector<T>(frames), std::vector<T>(frames)},
          inputs{in[0].data(), in[1].data()},
          outputs{out[0].data(), out[1].data()} {
        for (int i = 0; i < frames; ++i) {
            in[0][i] = T(0.5 * std::sin(0.01 * i));
            in[1][i] = T(0.5 * std::sin(0.013 * i + 1));
        }
    }
    std::vector<T> in[2], out[2];
    T* inputs[2];
    T* outputs[2];
};

// The plain loop a slew meter could not be cheaper than.
template <typename T>
void Baseline(T** inputs, T** outputs, int frames, double peaks[2], double last[2]) {
    for (int c = 0; c < 2; ++c) {
        const T* in = inputs[c];
        T* out = outputs[c];
        double previous = last[c];
        double peak = peaks[c];
        for (int i = 0; i < frames; ++i) {
            double x = in[i];
            out[i] = in[i];
            double slew = std::fabs(x - previous);
            peak = slew > peak ? slew : peak;
            previous = x;
        }
        last[c] = previous;
        peaks[c] = peak;
    }
}

template <typename T>
void Plugin(AEffect* effect, T** inputs, T** outputs, int frames) {
    if constexpr (sizeof(T) == sizeof(float)) {
        effect->processReplacing(effect, inputs, outputs, frames);
    } else {
        effect->processDoubleReplacing(effect, inputs, outputs, frames);
    }
}

template <typename T>
void ProcessAgainstBaseline(benchmark::State& state) {
    AEffect* effect = RunningPlugin();
    if (!effect) {
        state.SkipWithError("the plug-in did not load");
        return;
    }
    const int frames = static_cast<int>(state.range(0));
    Buffers<T> buffers(frames);
    double peaks[2] = {0, 0}, last[2] = {0, 0};
    using Clock = std::chrono::steady_clock;
    Clock::duration pluginTime{}, baselineTime{};
    for (auto _ : state) {
        auto start = Clock::now();
        Plugin(effect, buffers.inputs, buffers.outputs, frames);
        auto middle = Clock::now();
        Baseline(buffers.inputs, buffers.outputs, frames, peaks, last);
        auto end = Clock::now();
        benchmark::DoNotOptimize(peaks);
        benchmark::ClobberMemory();
        pluginTime += middle - start;
        baselineTime += end - middle;
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    double totalFrames = static_cast<double>(state.iterations()) * frames;
    double pluginNs = std::chrono::duration<double, std::nano>(pluginTime).count() / totalFrames;
    double baselineNs =
        std::chrono::duration<double, std::nano>(baselineTime).count() / totalFrames;
    state.counters["plugin_ns_per_frame"] = pluginNs;
    state.counters["baseline_ns_per_frame"] = baselineNs;
    state.counters["ratio"] = pluginNs / baselineNs;
}

BENCHMARK_TEMPLATE(ProcessAgainstBaseline, float)
    ->Name("processReplacing")
    ->Arg(64)
    ->Arg(512)
    ->Arg(4096)
    ->UseManualTime();
BENCHMARK_TEMPLATE(ProcessAgainstBaseline, double)
    ->Name("processDoubleReplacing")
    ->Arg(64)
    ->Arg(512)
    ->Arg(4096)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
