#include "tools/host/progress_line.h"

#include <cstdio>

namespace mv::host {

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(250);
constexpr int kBarWidth = 30;

}  // namespace

ProgressLine::ProgressLine(long long totalFrames, double sampleRate, bool shown)
    : total_(totalFrames),
      sampleRate_(sampleRate),
      shown_(shown),
      start_(std::chrono::steady_clock::now()),
      lastDrawn_(start_) {}

void ProgressLine::update(long long framesDone) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDrawn_ < kRedrawInterval) return;
    lastDrawn_ = now;
    draw(framesDone);
}

void ProgressLine::finish(long long framesDone) {
    if (!shown_) return;
    draw(framesDone);
    std::fputc('\n', stderr);
}

void ProgressLine::draw(long long framesDone) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double speed = elapsed > 0 ? framesDone / sampleRate_ / elapsed : 0.0;
    if (total_ < 0) {  // a stream of unknown length
        std::fprintf(stderr, "\r%lld frames  %.1fx real time ", framesDone, speed);
        std::fflush(stderr);
        return;
    }
    const double fraction = total_ > 0 ? static_cast<double>(framesDone) / total_ : 1.0;
    const int filled = static_cast<int>(fraction * kBarWidth + 0.5);
    char bar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kBarWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %3d%%  %lld / %lld frames  %.1fx real time ", bar,
                 static_cast<int>(fraction * 100), framesDone, total_, speed);
    std::fflush(stderr);
}

}  // namespace mv::host
