// A minimal host for building an effect in-process: it answers the version
// request and, when given one, the time information.
#pragma once

#include "platform/vst/vst_abi.h"

struct UnitHost {
    static inline VstIntPtr version = kVstVersion;
    static inline VstTimeInfo* timeInfo = nullptr;
    static inline int wantMidiRequests = 0;

    static VstIntPtr Callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr value, void*, float) {
        switch (opcode) {
            case audioMasterVersion:
                return version;
            case audioMasterGetTime:
                return reinterpret_cast<VstIntPtr>(timeInfo);
            case audioMasterWantMidi:
                wantMidiRequests += value == 1;
                return 1;
            default:
                return 0;
        }
    }
};
