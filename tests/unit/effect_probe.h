// An in-process instance of the effect, assembled as the exported entry does, with the history step
// reachable as a drawn frame would run it.
#pragma once

#include <cmath>
#include <vector>

#include "cvest_probe.h"
#include "effect/runel_effect.h"
#include "plugin/instance.h"
#include "shell/cvest.h"
#include "unit_host.h"

class TRunelEffectProbe {
public:
    static void HistoryStep(TRunelEffect& effect) { effect.HistoryStep(); }
};

class EffectInstance {
public:
    // A host without time information, as the effect's tests expect, and
    // without a log, which would order the threads of the stress test.
    EffectInstance() : aeffect(StartedInHost(host)) { dispatch(effOpen); }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0) {
        return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
    }
    void resume() { dispatch(effMainsChanged, 0, 1); }

    TRunelEffect& effect() {
        return *static_cast<TRunelEffect*>(static_cast<CVeST*>(aeffect->object)->runtime());
    }

    // One block of left and right samples through processReplacing.
    void process(std::vector<float> left, std::vector<float> right) {
        float* inputs[2] = {left.data(), right.data()};
        std::vector<float> outLeft(left.size()), outRight(right.size());
        float* outputs[2] = {outLeft.data(), outRight.data()};
        aeffect->processReplacing(aeffect, inputs, outputs, static_cast<VstInt32>(left.size()));
    }

    void historyStep() { TRunelEffectProbe::HistoryStep(effect()); }
    double left(int point) { return effect().MemoryAt(0, point); }
    double right(int point) { return effect().MemoryAt(100, point); }
    double newestLeft() { return left(99); }
    double newestRight() { return right(99); }

    TestHost host;
    AEffect* aeffect;

private:
    static AEffect* StartedInHost(TestHost& host) {
        host.setNoTimeInfo();
        host.setLogging(false);
        return host.instantiate(CreatePluginInstance);
    }
};
