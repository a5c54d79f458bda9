// A musical test signal: a slow arpeggio of plucked notes with a few
// harmonics, a little different on the left and the right.
#pragma once

namespace mv::host {

class MusicalSignal {
public:
    explicit MusicalSignal(double sampleRate) : sampleRate(sampleRate) {}
    // The next frame of the signal.
    void next(float& left, float& right);

private:
    double sampleRate;
    long frame = 0;
};

}  // namespace mv::host
