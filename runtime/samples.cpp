#include "runtime/samples.h"

#include "runtime/audio_routine.h"

void CRunelSamples::ProcessFloat(float** inputs, float** outputs, std::int32_t frames) {
    Process(inputs, outputs, frames, [this] { DoSample(); });
}

void CRunelSamples::ProcessDouble(double** inputs, double** outputs, std::int32_t frames) {
    Process(inputs, outputs, frames, [this] { DoSample(); });
}
