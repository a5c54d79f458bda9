#include "tools/host/batch_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace mv::host {

std::vector<FileAnalysis> RunBatch(PluginBinary& binary, const char* entryName,
                                   const std::vector<FileJob>& jobs, int threads,
                                   const AnalysisOptions& options,
                                   const std::function<void(const FileAnalysis&)>& finished) {
    std::vector<std::optional<FileAnalysis>> results(jobs.size());
    std::atomic<size_t> nextJob{0};
    std::mutex mutex;
    std::condition_variable done;
    auto work = [&] {
        for (size_t job = nextJob++; job < jobs.size(); job = nextJob++) {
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
