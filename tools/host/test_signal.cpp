#include "tools/host/test_signal.h"

#include <cmath>

namespace mv::host {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A minor arpeggio, in Hz, one note every quarter of a second.
constexpr double kNotes[] = {220.0, 261.63, 329.63, 440.0, 329.63, 261.63};
constexpr int kNoteCount = sizeof kNotes / sizeof kNotes[0];

// A plucked note: a few decaying harmonics.
double Pluck(double frequency, double seconds) {
    double envelope = std::exp(-4.0 * seconds);
    double value = 0;
    for (int harmonic = 1; harmonic <= 4; ++harmonic) {
        value += std::sin(2 * kPi * frequency * harmonic * seconds) / (harmonic * harmonic);
    }
    return 0.45 * envelope * value;
}

}  // namespace

void MusicalSignal::next(float& left, float& right) {
    double seconds = frame / sampleRate;
    long note = static_cast<long>(seconds * 4);
    double sinceNote = seconds - note / 4.0;
    double previous = sinceNote + 0.25;  // the last note rings on
    double current = kNotes[note % kNoteCount];
    double before = kNotes[(note + kNoteCount - 1) % kNoteCount];
    left = static_cast<float>(Pluck(current, sinceNote) + 0.5 * Pluck(before, previous));
    right = static_cast<float>(0.7 * Pluck(current * 2, sinceNote) + 0.6 * Pluck(before, previous));
    ++frame;
}

}  // namespace mv::host
