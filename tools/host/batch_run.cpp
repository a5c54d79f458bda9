#include "tools/host/batch_run.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

#include "tools/os/audio_file.h"

namespace mv::host {

namespace {

// The jobs longest first, by what their headers declare, so that no long
// file starts last and runs on alone after the others are done. A stream
// that declares no length counts as the longest; jobs of one length keep
// their order.
std::vector<size_t> StartOrder(const std::vector<FileJob>& jobs) {
    const auto length = [&](size_t job) {
        const long long frames = jobs[job].declaredFrames;
        return frames == AudioFileReader::kUnknownFrames ? LLONG_MAX : frames;
    };
    std::vector<size_t> order(jobs.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return length(a) > length(b); });
    return order;
}

}  // namespace

std::vector<FileAnalysis> RunBatch(PluginBinary& binary, const char* entryName,
                                   const std::vector<FileJob>& jobs, int threads,
                                   const AnalysisOptions& options,
                                   const std::function<void(const FileAnalysis&)>& finished) {
    std::vector<std::optional<FileAnalysis>> results(jobs.size());
    const std::vector<size_t> order = StartOrder(jobs);
    std::atomic<size_t> nextStart{0};
    std::mutex mutex;
    std::condition_variable done;
    auto work = [&] {
        for (size_t start = nextStart++; start < order.size(); start = nextStart++) {
            const size_t job = order[start];
            FileAnalysis analysis = AnalyseFile(binary, entryName, jobs[job], options);
            const std::lock_guard<std::mutex> lock(mutex);
            results[job] = std::move(analysis);
            done.notify_one();
        }
    };
    std::vector<std::thread> workers;
    const size_t workerCount = std::min(jobs.size(), static_cast<size_t>(std::max(threads, 1)));
    for (size_t i = 0; i < workerCount; ++i) workers.emplace_back(work);

    std::vector<FileAnalysis> ordered;
    for (size_t job = 0; job < jobs.size(); ++job) {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return results[job].has_value(); });
        ordered.push_back(std::move(*results[job]));
        lock.unlock();
        finished(ordered.back());
    }
    for (std::thread& worker : workers) worker.join();
    return ordered;
}

}  // namespace mv::host
