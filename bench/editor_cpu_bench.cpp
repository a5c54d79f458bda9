// What the editor costs a host, as its users feel it: the process's
// processor time a second while the built plug-in, loaded through its
// exported entry, plays audio in real time and its editor is
//
//   shown    open in the host's window
//   hidden   open in the host's window, which the host has hidden without
//            closing the editor (as hosts do with a plug-in window put away)
//   closed   closed: the baseline, measured in the same run
//
// An audio thread processes 10 ms of audio every 10 ms; the host's window
// thread waits for its window system's events and idles the open editor
// every 10 ms. Each state is measured for MV_EDITOR_CPU_SECONDS seconds in
// all (10 by default), in five rounds that take the three states in turn,
// each after a moment to settle: the machine's own pace drifts over
// seconds, and a round's states see the same drift. The figures are the
// rounds' medians. scripts/bench.sh runs it under a private Xvfb, and the
// Windows build under wine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/median.h"
#include "tools/host/plugin_binary.h"
#include "tools/host/test_host.h"
#include "tools/host/test_signal.h"
#include "tools/os/host_window.h"
#include "tools/os/process_resources.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kSampleRate = 44100.0f;
constexpr int kBlock = 441;  // 10 ms
constexpr auto kBlockTime = std::chrono::milliseconds(10);
constexpr auto kIdleEvery = std::chrono::milliseconds(10);
constexpr auto kSettle = std::chrono::milliseconds(300);
constexpr int kRounds = 5;

// A state's share of one round.
Clock::duration RoundTime() {
    const char* seconds = std::getenv("MV_EDITOR_CPU_SECONDS");
    const double chosen = seconds ? std::atof(seconds) : 0.0;
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>((chosen > 0.0 ? chosen : 10.0) / kRounds));
}

// Music through the plug-in as a real-time audio thread plays it: a block
// when its time has come. A second of music, made beforehand, over and over,
// so that the host's own work is the plug-in's call alone.
class RealTimeAudio {
public:
    explicit RealTimeAudio(mv::host::TestHost& host)
        : music(2, kSecond), thread([this, &host] { play(host); }) {}
    ~RealTimeAudio() {
        playing = false;
        thread.join();
    }
    RealTimeAudio(const RealTimeAudio&) = delete;
    RealTimeAudio& operator=(const RealTimeAudio&) = delete;

private:
    static constexpr int kSecond = static_cast<int>(kSampleRate);

    void play(mv::host::TestHost& host) {
        mv::host::MusicalSignal signal(kSampleRate);
        for (int i = 0; i < kSecond; ++i) signal.next(music.channel(0)[i], music.channel(1)[i]);
        mv::host::ChannelBuffers<float> out(2, kBlock);
        Clock::time_point due = Clock::now();
        for (int start = 0; playing; start = (start + kBlock) % kSecond) {
            float* in[2] = {music.channel(0) + start, music.channel(1) + start};
            host.processFloat(in, out.data(), kBlock);
            due += kBlockTime;
            std::this_thread::sleep_until(due);
        }
    }

    mv::host::ChannelBuffers<float> music;
    std::atomic<bool> playing{true};
    std::thread thread;
};

// The host's window thread for a while: events as they come, and the
// editor's idle every 10 ms while it is open.
void RunHostFor(mv::host::TestHost& host, bool editorOpen, Clock::duration length) {
    const Clock::time_point end = Clock::now() + length;
    for (Clock::time_point idle = Clock::now() + kIdleEvery; idle < end; idle += kIdleEvery) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(idle - Clock::now());
        mv::host::PumpEvents(static_cast<int>(std::max<long long>(wait.count(), 0)));
        if (editorOpen) host.dispatch(effEditIdle);
    }
}

// The process's processor milliseconds a second in the state the host is in.
double CpuMsPerSecond(mv::host::TestHost& host, bool editorOpen) {
    RunHostFor(host, editorOpen, kSettle);
    const double cpuBefore = mv::host::ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    RunHostFor(host, editorOpen, RoundTime());
    const std::chrono::duration<double> took = Clock::now() - start;
    return (mv::host::ProcessCpuSeconds() - cpuBefore) * 1000.0 / took.count();
}

void EditorProcessCpu(benchmark::State& state) {
    mv::host::PluginBinary binary(mv::host::PluginBesideExecutable());
    mv::host::TestHost host;
    mv::host::HostWindow window(100, 100, 400, 400);
    if (!host.instantiate(binary) || !window.ok() || mv::host::ProcessCpuSeconds() < 0) {
        state.SkipWithError("no plug-in, window system or processor time to measure");
        return;
    }
    host.startLikeARealHost(kSampleRate, kBlock);
    RealTimeAudio audio(host);
    std::vector<double> shown, hidden, closed, shownAbove, hiddenAbove;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            if (host.dispatch(effEditOpen, 0, 0, window.handle()) != 1) {
                state.SkipWithError("the editor did not open");
                return;
            }
            shown.push_back(CpuMsPerSecond(host, true));
            window.setShown(false);
            hidden.push_back(CpuMsPerSecond(host, true));
            window.setShown(true);
            host.dispatch(effEditClose);
            closed.push_back(CpuMsPerSecond(host, false));
            shownAbove.push_back(shown.back() - closed.back());
            hiddenAbove.push_back(hidden.back() - closed.back());
        }
    }
    state.counters["shown_ms_per_s"] = mv::bench::Median(shown);
    state.counters["hidden_ms_per_s"] = mv::bench::Median(hidden);
    state.counters["closed_ms_per_s"] = mv::bench::Median(closed);
    state.counters["shown_above_closed"] = mv::bench::Median(shownAbove);
    state.counters["hidden_above_closed"] = mv::bench::Median(hiddenAbove);
}

BENCHMARK(EditorProcessCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
