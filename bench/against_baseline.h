// Two steps of a benchmark timed in turn in each iteration, the code of
// ours and its baseline, measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace mv::bench {

using Clock = std::chrono::steady_clock;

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

}  // namespace mv::bench
