// The tests' view of a CVeST's private state, and a way to stand in for a
// paint without a frame.
#pragma once

#include <cstddef>

#include "shell/cvest.h"

class CVeSTProbe {
public:
    static VstInt32 MidiWrite(const CVeST& effect) { return effect.midiWrite; }
    static std::size_t FontCount(const CVeST& effect) { return effect.fonts.size(); }
    static TVeSTCallbacks& Callbacks(CVeST& effect) { return effect.callbacks; }
    // Makes context the paint's context (null: no paint in progress).
    static void SetPaintContext(CVeST& effect, CDrawContext* context) {
        effect.currentPaint = context;
    }
};
