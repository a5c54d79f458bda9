// The unit tests' instances live in the tools' stand-in host (TestHost),
// which answers and logs their requests; this adds to it a CVeST assembled
// in process over a runtime of the test's own.
#pragma once

#include "runtime/callbacks.h"
#include "runtime/runel.h"
#include "shell/cvest.h"
#include "shell/vest_access.h"
#include "tools/host/test_host.h"

using mv::host::TestHost;

// A time record of 120 BPM in 3/4 at quarter 8.5, the bar begun at 8, with
// those transport flags and no validity bits at all: the time services read
// it regardless.
inline VstTimeInfo TimeRecord(VstInt32 transportFlags) {
    VstTimeInfo time{};
    time.tempo = 120;
    time.timeSigNumerator = 3;
    time.timeSigDenominator = 4;
    time.ppqPos = 8.5;
    time.barStartPos = 8;
    time.flags = transportFlags;
    return time;
}

// A CVeST over runtime, made with the host's callback as the entry makes
// one; the host closes it, and so deletes it, when it closes or goes. Null
// when CreateVeST refuses.
inline CVeST* HostVeST(TestHost& host, TRunel* runtime, VstInt32 parameters = 0,
                       const TVeSTCallbacks& table = RuntimeCallbacks()) {
    CVeST* made = nullptr;
    host.instantiate([&](audioMasterCallback callback) {
        made = CreateVeST(runtime, table, callback, 1, parameters);
        return made ? made->getAeffect() : nullptr;
    });
    return made;
}
