// A one-line progress bar on stderr for long runs: frames done, the total
// and the speed as a multiple of real time, redrawn a few times a second.
#pragma once

#include <chrono>

namespace mv::host {

class ProgressLine {
public:
    // Shows nothing unless `shown`; mvhost shows it when stderr is a terminal.
    // A negative total is an unknown one: the line then counts frames only.
    ProgressLine(long long totalFrames, double sampleRate, bool shown);

    // Redraws the line if a quarter of a second has passed since the last time.
    void update(long long framesDone);
    // Draws the final state and ends the line.
    void finish(long long framesDone);

private:
    void draw(long long framesDone);

    long long total_;
    double sampleRate_;
    bool shown_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

}  // namespace mv::host
