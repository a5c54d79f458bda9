// mvhost's analysis of whole files, through the built plug-in as mvhost
// runs it (an instance per file, the statistics per channel, no output):
// - one file, frames a second on one core, against reading the same file
//   and keeping each channel's largest |x[n] - x[n-1]| in a plain loop, in
//   the same run;
// - 16 files on 1 thread and on 8, each measured in the same iteration, and
//   the median of the iterations' speed-ups of the 8 over the 1; the same
//   for an album of 16 tracks of 2:50 to 6:00;
// - one file with --plot against the same file measured only, in the same
//   iteration: the median of the iterations' ratios, which a burst of load
//   on a shared machine moves little, and of the time the plot adds;
// - the most heap the analysis of a 240 s file takes against that of a 60 s
//   file: what a file's run keeps should not grow with its length.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/median.h"
#include "tools/host/batch_run.h"
#include "tools/host/file_analysis.h"
#include "tools/host/test_signal.h"
#include "tools/os/audio_file.h"
#include "tools/os/process_memory.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A stereo 16-bit WAV file of the musical test signal, made once.
std::string MusicFile(const std::string& name, int seconds) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    if (std::filesystem::exists(path)) return path;
    const std::uint32_t frames = static_cast<std::uint32_t>(seconds) * kRate;
    std::string bytes = "RIFF";
    PutLittleEndian(bytes, 36 + frames * 4, 4);
    bytes += "WAVEfmt ";
    for (const auto& [value, size] : {std::pair<std::uint32_t, int>{16, 4},
                                      {1, 2},
                                      {2, 2},
                                      {kRate, 4},
                                      {kRate * 4, 4},
                                      {4, 2},
                                      {16, 2}})
        PutLittleEndian(bytes, value, size);
    bytes += "data";
    PutLittleEndian(bytes, frames * 4, 4);
    mv::host::MusicalSignal signal(kRate);
    for (std::uint32_t i = 0; i < frames; ++i) {
        float left, right;
        signal.next(left, right);
        for (const float value : {left, right})
            PutLittleEndian(bytes, static_cast<std::uint16_t>(std::lround(value * 16000)), 2);
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

mv::host::PluginBinary& Binary() {
    static mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
    return binary;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The file read in mvhost's blocks, each channel's largest slew kept.
double ReadAndMeasure(const std::string& path) {
    mv::host::AudioFileReader input(path);
    std::vector<float> block(512 * 2);
    float last[2] = {0, 0}, largest[2] = {0, 0};
    for (long got; (got = input.read(block.data(), 512)) > 0;)
        for (long i = 0; i < got; ++i)
            for (int c = 0; c < 2; ++c) {
                const float sample = block[static_cast<size_t>(2 * i + c)];
                largest[c] = std::fmax(largest[c], std::fabs(sample - last[c]));
                last[c] = sample;
            }
    return largest[0] + largest[1];
}

void MeasureOnlyAnalysis(benchmark::State& state) {
    const std::string path = MusicFile("mvhost-bench-60s.wav", 60);
    mv::host::FileJob job;
    job.input = path;
    const mv::host::AnalysisOptions options;
    Clock::duration analysisTime{}, baselineTime{};
    long long frames = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const mv::host::FileAnalysis analysis =
            mv::host::AnalyseFile(Binary(), "VSTPluginMain", job, options);
        const Clock::time_point afterAnalysis = Clock::now();
        benchmark::DoNotOptimize(ReadAndMeasure(path));
        baselineTime += Clock::now() - afterAnalysis;
        analysisTime += afterAnalysis - start;
        state.SetIterationTime(Seconds(afterAnalysis - start));
        if (analysis.exitCode != 0) state.SkipWithError(analysis.error.c_str());
        frames += analysis.framesRead;
    }
    state.counters["frames_per_second"] = static_cast<double>(frames) / Seconds(analysisTime);
    state.counters["ratio"] = Seconds(analysisTime) / Seconds(baselineTime);
}
BENCHMARK(MeasureOnlyAnalysis)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void PlotAgainstMeasureOnly(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(0));
    mv::host::FileJob plain;
    plain.input = MusicFile("mvhost-bench-" + std::to_string(seconds) + "s.wav", seconds);
    mv::host::FileJob plotting = plain;
    plotting.plot = (std::filesystem::temp_directory_path() / "mvhost-bench-plot.png").string();
    const mv::host::AnalysisOptions options;
    std::vector<double> ratios, added;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const mv::host::FileAnalysis measured =
            mv::host::AnalyseFile(Binary(), "VSTPluginMain", plain, options);
        const Clock::time_point afterPlain = Clock::now();
        const mv::host::FileAnalysis plotted =
            mv::host::AnalyseFile(Binary(), "VSTPluginMain", plotting, options);
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(Seconds(end - afterPlain));
        ratios.push_back(Seconds(end - afterPlain) / Seconds(afterPlain - start));
        added.push_back(Seconds((end - afterPlain) - (afterPlain - start)));
        if (measured.exitCode != 0 || plotted.exitCode != 0)
            state.SkipWithError((measured.error + plotted.error).c_str());
    }
    state.counters["ratio"] = mv::bench::Median(ratios);
    // What the plot adds in seconds: the ratio moves with the speed of the
    // measuring alone as well.
    state.counters["added_seconds"] = mv::bench::Median(added);
}
BENCHMARK(PlotAgainstMeasureOnly)
    ->Arg(60)
    ->Arg(240)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// The most heap in use beyond what was before, sampled every millisecond
// while the file is analysed.
double PeakHeapGrowth(const mv::host::FileJob& job) {
    const std::size_t before = mv::host::HeapBytesInUse();
    std::atomic<bool> done{false};
    std::size_t peak = before;
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak, mv::host::HeapBytesInUse());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    mv::host::AnalyseFile(Binary(), "VSTPluginMain", job, mv::host::AnalysisOptions());
    done = true;
    sampler.join();
    return static_cast<double>(peak - before);
}

void HeapOfALongFileAgainstAShortOne(benchmark::State& state) {
    mv::host::FileJob shortFile, longFile;
    shortFile.input = MusicFile("mvhost-bench-60s.wav", 60);
    longFile.input = MusicFile("mvhost-bench-240s.wav", 240);
    double shortHeap = 0, longHeap = 0;
    for (auto _ : state) {
        shortHeap = std::max(shortHeap, PeakHeapGrowth(shortFile));
        longHeap = std::max(longHeap, PeakHeapGrowth(longFile));
    }
    state.counters["heap_60s_bytes"] = shortHeap;
    state.counters["heap_240s_bytes"] = longHeap;
    state.counters["ratio"] = longHeap / shortHeap;
}
BENCHMARK(HeapOfALongFileAgainstAShortOne)->Unit(benchmark::kMillisecond)->Iterations(3);

// The jobs on 1 thread and on 8, each measured in the same iteration, of
// `frames` frames in all: each one's frames a second and the median of the
// iterations' speed-ups.
void OneAgainstEightJobs(benchmark::State& state, const std::vector<mv::host::FileJob>& jobs,
                         double frames) {
    const mv::host::AnalysisOptions options;
    Clock::duration oneTime{}, eightTime{};
    std::vector<double> speedups;
    for (auto _ : state) {
        Clock::duration elapsed[2]{};
        for (const int threads : {1, 8}) {
            const Clock::time_point start = Clock::now();
            const std::vector<mv::host::FileAnalysis> results =
                mv::host::RunBatch(Binary(), "VSTPluginMain", jobs, threads, options,
                                   [](const mv::host::FileAnalysis&) {});
            elapsed[threads == 8] = Clock::now() - start;
            for (const mv::host::FileAnalysis& result : results)
                if (result.exitCode != 0) state.SkipWithError(result.error.c_str());
        }
        oneTime += elapsed[0];
        eightTime += elapsed[1];
        state.SetIterationTime(Seconds(elapsed[1]));
        speedups.push_back(Seconds(elapsed[0]) / Seconds(elapsed[1]));
    }
    const double allFrames = frames * static_cast<double>(state.iterations());
    state.counters["jobs1_frames_per_second"] = allFrames / Seconds(oneTime);
    state.counters["jobs8_frames_per_second"] = allFrames / Seconds(eightTime);
    state.counters["speedup"] = mv::bench::Median(speedups);
}

void SixteenFilesOneAgainstEightJobs(benchmark::State& state) {
    std::vector<mv::host::FileJob> jobs(16);
    for (size_t i = 0; i < jobs.size(); ++i)
        jobs[i].input = MusicFile("mvhost-bench-20s-" + std::to_string(i) + ".wav", 20);
    OneAgainstEightJobs(state, jobs, 16.0 * 20 * kRate);
}
BENCHMARK(SixteenFilesOneAgainstEightJobs)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(9);

// An album: 16 tracks of 2:50 to 6:00 in no order of length, the longest
// last, with their lengths read from the headers first, as mvhost's checks
// read them.
void AlbumOneAgainstEightJobs(benchmark::State& state) {
    constexpr int kSeconds[] = {200, 250, 180, 300, 220, 270, 190, 240,
                                210, 330, 230, 260, 170, 280, 245, 360};
    std::vector<mv::host::FileJob> jobs;
    double frames = 0;
    for (const int seconds : kSeconds) {
        mv::host::FileJob job;
        job.input = MusicFile("mvhost-bench-" + std::to_string(seconds) + "s.wav", seconds);
        job.declaredFrames = mv::host::AudioFileReader(job.input).frames();
        frames += static_cast<double>(job.declaredFrames);
        jobs.push_back(job);
    }
    OneAgainstEightJobs(state, jobs, frames);
}
BENCHMARK(AlbumOneAgainstEightJobs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
