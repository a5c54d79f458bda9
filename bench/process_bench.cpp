// The cost of the plug-in, called through the AEffect of the built plug-in as
// a host calls it:
// - the audio path at block sizes from 1 to 4096 frames, against a plain loop
//   that copies input to output and keeps each channel's largest
//   |x[n] - x[n-1]|, and against memcpy of the same buffers, both measured in
//   the same run;
// - 1, 16 and 128 instances processed in turn, so that their state no longer
//   all stays in cache, against the same two baselines over as many buffers;
// - the memory an instance holds once started and processing, and the time
//   from its creation to its close;
// - a state save (effGetChunk) and a load of the saved state (effSetChunk),
//   against copying the chunk's floats out of and into plain arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "bench/median.h"
#include "tools/host/plugin_binary.h"
#include "tools/os/process_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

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

mv::host::PluginEntry Entry() {
    static mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
    return binary.entry("VSTPluginMain");
}

// An instance started as a host starts one: created, opened, given its rate
// and block size, resumed. Null when the plug-in did not load.
AEffect* StartInstance() {
    mv::host::PluginEntry entry = Entry();
    AEffect* effect = entry ? entry(LeanHost) : nullptr;
    if (effect) {
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0);
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0);
    }
    return effect;
}

void CloseInstance(AEffect* effect) {
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
}

// One block of stereo audio in and out, with the baseline loop's state.
template <typename T>
struct StereoBlock {
    explicit StereoBlock(int frames)
        : frames(frames),
          in{std::vector<T>(frames), std::vector<T>(frames)},
          out{std::vector<T>(frames), std::vector<T>(frames)},
          inputs{in[0].data(), in[1].data()},
          outputs{out[0].data(), out[1].data()} {
        for (int i = 0; i < frames; ++i) {
            in[0][i] = T(0.5 * std::sin(0.01 * i));
            in[1][i] = T(0.5 * std::sin(0.013 * i + 1));
        }
    }
    StereoBlock(const StereoBlock&) = delete;  // the pointers lead into its own buffers
    StereoBlock& operator=(const StereoBlock&) = delete;

    int frames;
    std::vector<T> in[2], out[2];
    T* inputs[2];
    T* outputs[2];
    double peaks[2] = {0, 0};
    double last[2] = {0, 0};
};

// The plain loop a slew meter could not be cheaper than.
template <typename T>
void CopyAndMeasure(StereoBlock<T>& block) {
    for (int c = 0; c < 2; ++c) {
        const T* in = block.inputs[c];
        T* out = block.outputs[c];
        double previous = block.last[c];
        double peak = block.peaks[c];
        for (int i = 0; i < block.frames; ++i) {
            double x = in[i];
            out[i] = in[i];
            double slew = std::fabs(x - previous);
            peak = slew > peak ? slew : peak;
            previous = x;
        }
        block.last[c] = previous;
        block.peaks[c] = peak;
    }
}

// Copying alone: the floor of any pass-through.
template <typename T>
void Copy(StereoBlock<T>& block) {
    for (int c = 0; c < 2; ++c) {
        std::memcpy(block.outputs[c], block.inputs[c], sizeof(T) * block.frames);
    }
}

template <typename T>
void Process(AEffect* effect, StereoBlock<T>& block) {
    if constexpr (sizeof(T) == sizeof(float)) {
        effect->processReplacing(effect, block.inputs, block.outputs, block.frames);
    } else {
        effect->processDoubleReplacing(effect, block.inputs, block.outputs, block.frames);
    }
}

double Nanoseconds(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

// Each iteration runs every instance on its block, then the loop and the
// copy on the same blocks, each `repeats` times over; the iteration's time is
// the plug-in's. Reports nanoseconds per frame of all three and the plug-in's
// ratio to each baseline.
template <typename T>
void CompareOnBlocks(benchmark::State& state, const std::vector<AEffect*>& effects,
                     std::deque<StereoBlock<T>>& blocks, int repeats) {
    Clock::duration pluginTime{}, loopTime{}, copyTime{};
    for (auto _ : state) {
        auto start = Clock::now();
        for (int r = 0; r < repeats; ++r) {
            for (std::size_t k = 0; k < blocks.size(); ++k) {
                Process(effects[k], blocks[k]);
            }
        }
        auto afterPlugin = Clock::now();
        for (int r = 0; r < repeats; ++r) {
            for (StereoBlock<T>& block : blocks) {
                CopyAndMeasure(block);
            }
        }
        auto afterLoop = Clock::now();
        for (int r = 0; r < repeats; ++r) {
            for (StereoBlock<T>& block : blocks) {
                Copy(block);
            }
        }
        auto end = Clock::now();
        benchmark::ClobberMemory();
        pluginTime += afterPlugin - start;
        loopTime += afterLoop - afterPlugin;
        copyTime += end - afterLoop;
        state.SetIterationTime(std::chrono::duration<double>(afterPlugin - start).count());
    }
    for (StereoBlock<T>& block : blocks) {
        benchmark::DoNotOptimize(block.peaks);
    }
    double frames = static_cast<double>(state.iterations()) * repeats *
                    static_cast<double>(blocks.size()) * blocks.front().frames;
    state.counters["plugin_ns_per_frame"] = Nanoseconds(pluginTime) / frames;
    state.counters["loop_ns_per_frame"] = Nanoseconds(loopTime) / frames;
    state.counters["memcpy_ns_per_frame"] = Nanoseconds(copyTime) / frames;
    state.counters["ratio"] = Nanoseconds(pluginTime) / Nanoseconds(loopTime);
    state.counters["memcpy_ratio"] = Nanoseconds(pluginTime) / Nanoseconds(copyTime);
}

// One instance, blocks of range(0) frames; small blocks are repeated so that
// each iteration covers at least 4096 frames and the clock's cost vanishes.
template <typename T>
void ProcessBlock(benchmark::State& state) {
    static AEffect* effect = StartInstance();
    if (!effect) {
        state.SkipWithError("the plug-in did not load");
        return;
    }
    const int frames = static_cast<int>(state.range(0));
    std::deque<StereoBlock<T>> blocks;
    blocks.emplace_back(frames);
    CompareOnBlocks(state, {effect}, blocks, std::max(1, 4096 / frames));
}

// range(0) instances of 512-frame blocks, each with buffers of its own,
// processed one after the other as a host runs many tracks.
template <typename T>
void ProcessInstancesInTurn(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<AEffect*> effects;
    std::deque<StereoBlock<T>> blocks;
    for (std::size_t k = 0; k < count; ++k) {
        effects.push_back(StartInstance());
        blocks.emplace_back(512);
    }
    if (std::find(effects.begin(), effects.end(), nullptr) == effects.end()) {
        CompareOnBlocks(state, effects, blocks, 1);
    } else {
        state.SkipWithError("the plug-in did not load");
    }
    for (AEffect* effect : effects) {
        if (effect) {
            CloseInstance(effect);
        }
    }
}

// An instance started before a measurement and closed after it, so that
// what a process sets up once, with its first instance (the library loaded,
// the editor's OLE session on Windows, the tables all instances share), is
// not counted per instance.
class InstanceAlready {
public:
    InstanceAlready() : effect(StartInstance()) {}
    ~InstanceAlready() {
        if (effect) {
            CloseInstance(effect);
        }
    }
    InstanceAlready(const InstanceAlready&) = delete;
    InstanceAlready& operator=(const InstanceAlready&) = delete;

private:
    AEffect* effect;
};

// Resident memory per instance without its editor: 64 more instances
// started and each run through one block, the process's resident memory
// taken before and after. Runs first, before other benchmarks have left
// freed memory behind for the instances to reuse.
void InstanceResidentMemory(benchmark::State& state) {
    constexpr int kInstances = 64;
    StereoBlock<float> block(512);
    std::vector<AEffect*> effects;
    effects.reserve(kInstances);
    InstanceAlready first;
    for (auto _ : state) {
        std::size_t before = mv::host::ResidentBytes();
        for (int k = 0; k < kInstances; ++k) {
            AEffect* effect = StartInstance();
            if (!effect) {
                state.SkipWithError("the plug-in did not load");
                break;
            }
            Process(effect, block);
            effects.push_back(effect);
        }
        std::size_t after = mv::host::ResidentBytes();
        state.counters["kib_per_instance"] =
            (static_cast<double>(after) - static_cast<double>(before)) / 1024.0 / kInstances;
        for (AEffect* effect : effects) {
            CloseInstance(effect);
        }
        effects.clear();
    }
}

// Creation, open, resume and close of one instance, with range(0) instances
// open meanwhile (0: the process sets up and tears down its once-only parts
// each time); reports the median.
void InstanceStartToClose(benchmark::State& state) {
    std::vector<InstanceAlready> others(static_cast<std::size_t>(state.range(0)));
    std::vector<double> microseconds;
    for (auto _ : state) {
        auto start = Clock::now();
        AEffect* effect = StartInstance();
        if (!effect) {
            state.SkipWithError("the plug-in did not load");
            break;
        }
        CloseInstance(effect);
        auto elapsed = Clock::now() - start;
        microseconds.push_back(std::chrono::duration<double, std::micro>(elapsed).count());
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    if (!microseconds.empty()) state.counters["median_us"] = mv::bench::Median(microseconds);
}

// The floats of a state chunk: its marker and 64 values.
constexpr int kChunkValues = 65;

// The copy a save or a load could not be cheaper than: the chunk's floats
// into a cleared vector, then back out as doubles.
void CopyChunk(std::vector<float>& saved, const float* chunk, double* values) {
    saved.clear();
    saved.insert(saved.end(), chunk, chunk + kChunkValues);
    for (int i = 0; i < kChunkValues; ++i) {
        values[i] = saved[static_cast<std::size_t>(i)];
    }
}

// Each iteration saves (range(0) == 0) or loads (1) the state kRepeats
// times, then copies as many chunks; reports nanoseconds per save or load of
// both and the plug-in's ratio to the copy.
void StateChunk(benchmark::State& state) {
    static AEffect* effect = StartInstance();
    if (!effect) {
        state.SkipWithError("the plug-in did not load");
        return;
    }
    const bool load = state.range(0) == 1;
    constexpr int kRepeats = 64;
    void* data = nullptr;
    const auto bytes = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0);
    const std::vector<float> chunk(static_cast<const float*>(data),
                                   static_cast<const float*>(data) + bytes / 4);
    std::vector<float> saved;
    double values[kChunkValues];
    Clock::duration pluginTime{}, copyTime{};
    for (auto _ : state) {
        auto start = Clock::now();
        for (int r = 0; r < kRepeats; ++r) {
            if (load) {
                effect->dispatcher(effect, effSetChunk, 0, bytes, const_cast<float*>(chunk.data()),
                                   0);
            } else {
                effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0);
            }
        }
        auto afterPlugin = Clock::now();
        for (int r = 0; r < kRepeats; ++r) {
            CopyChunk(saved, chunk.data(), values);
            benchmark::DoNotOptimize(values);
        }
        auto end = Clock::now();
        pluginTime += afterPlugin - start;
        copyTime += end - afterPlugin;
        state.SetIterationTime(std::chrono::duration<double>(afterPlugin - start).count());
    }
    const double count = static_cast<double>(state.iterations()) * kRepeats;
    state.counters["plugin_ns"] = Nanoseconds(pluginTime) / count;
    state.counters["copy_ns"] = Nanoseconds(copyTime) / count;
    state.counters["ratio"] = Nanoseconds(pluginTime) / Nanoseconds(copyTime);
}

// The block sizes hosts use, from one frame to the largest common buffer.
void BlockSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("frames");
    for (int frames : {1, 16, 64, 512, 4096}) {
        benchmark->Arg(frames);
    }
}

BENCHMARK(InstanceResidentMemory)->Iterations(1);
BENCHMARK(InstanceStartToClose)
    ->ArgName("open_meanwhile")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(50)
    ->UseManualTime();
BENCHMARK(StateChunk)->Name("effGetChunk")->Arg(0)->UseManualTime();
BENCHMARK(StateChunk)->Name("effSetChunk")->Arg(1)->UseManualTime();
BENCHMARK_TEMPLATE(ProcessBlock, float)
    ->Name("processReplacing")
    ->Apply(BlockSizes)
    ->UseManualTime();
BENCHMARK_TEMPLATE(ProcessBlock, double)
    ->Name("processDoubleReplacing")
    ->Apply(BlockSizes)
    ->UseManualTime();
BENCHMARK_TEMPLATE(ProcessInstancesInTurn, float)
    ->Name("processReplacing/512_frames")
    ->ArgName("instances")
    ->Arg(1)
    ->Arg(16)
    ->Arg(128)
    ->UseManualTime();
BENCHMARK_TEMPLATE(ProcessInstancesInTurn, double)
    ->Name("processDoubleReplacing/512_frames")
    ->ArgName("instances")
    ->Arg(1)
    ->Arg(16)
    ->Arg(128)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
