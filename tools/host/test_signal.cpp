#include "tools/host/test_signal.h"

#include <array>
#include <cmath>

namespace mv::host {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A minor arpeggio, in Hz, one note every quarter of a second.
constexpr double kNotes[] = {220.0, 261.63, 329.63, 440.0, 329.63, 261.63};
constexpr int kNoteCount = sizeof kNotes / sizeof kNotes[0];
// The decay of a note a quarter of a second on: exp(-4 × 0.25).
constexpr double kQuarterDecay = 0.36787944117144233;

// sin(k x) for k up to 8, from one sine and cosine by the recurrence
// sin((k + 1) x) = 2 cos x sin(k x) - sin((k - 1) x): the library's sines,
// one per harmonic, were most of the signal's cost (under wine above all).
using Sines = std::array<double, 9>;
Sines SinesOf(double x) {
    Sines sines{};
    sines[1] = std::sin(x);
    const double twoCosine = 2 * std::cos(x);
    for (size_t k = 2; k < sines.size(); ++k) sines[k] = twoCosine * sines[k - 1] - sines[k - 2];
    return sines;
}

// A plucked note: a few decaying harmonics, the k-th at sines[k × step].
double Pluck(const Sines& sines, size_t step, double envelope) {
    double value = 0;
    for (size_t harmonic = 1; harmonic <= 4; ++harmonic)
        value += sines[harmonic * step] / static_cast<double>(harmonic * harmonic);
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
    const double envelope = std::exp(-4.0 * sinceNote);
    const Sines currentSines = SinesOf(2 * kPi * current * sinceNote);
    const double ringing = Pluck(SinesOf(2 * kPi * before * previous), 1, envelope * kQuarterDecay);
    left = static_cast<float>(Pluck(currentSines, 1, envelope) + 0.5 * ringing);
    // An octave up: the harmonics of twice the frequency.
    right = static_cast<float>(0.7 * Pluck(currentSines, 2, envelope) + 0.6 * ringing);
    ++frame;
}

}  // namespace mv::host
