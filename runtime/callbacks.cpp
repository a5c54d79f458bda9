// The runtime's side of the callback table: each entry finds the runtime
// object through the effect and does one thing. Every entry but the audio
// routines holds the instance's control lock, so open, resume, chunks,
// parameters and the editor's idle, paint and mouse never overlap.
#include "runtime/callbacks.h"

#include <mutex>

#include "runtime/runel.h"
#include "shell/editor_services.h"
#include "shell/host_services.h"
#include "shell/vest_access.h"

namespace {

constexpr VstInt32 kEditorWidth = 400;
constexpr VstInt32 kEditorHeight = 400;

TRunel* Runtime(CVeST* effect) {
    return VeSTGetRuntime(effect);
}

void Create(CVeST* effect) {
    TRunel* runtime = Runtime(effect);
    if (!runtime) {
        return;
    }
    VeSTSetNumInputs(effect, runtime->ChannelCount);
    VeSTSetNumOutputs(effect, runtime->ChannelCount);
    VeSTSetUniqueID(effect, runtime->UniqueID);
    VeSTCreateEditor(effect, kEditorWidth, kEditorHeight);
    VeSTSetProgramsAreChunks(effect, true);
}

void Destroy(CVeST* effect) {
    delete Runtime(effect);
}

// Runs one hook of the runtime object, when there is one.
template <void (TRunel::*Hook)()>
void RunHook(CVeST* effect) {
    auto lock = VeSTLockControl(effect);
    if (TRunel* runtime = Runtime(effect)) {
        (runtime->*Hook)();
    }
}

// The frame timer, and when it is due again, for the editor's own timer.
void Idle(CVeST* effect) {
    auto lock = VeSTLockControl(effect);
    if (TRunel* runtime = Runtime(effect)) {
        runtime->DoIdle();
        VeSTSetFrameTimerDue(effect, runtime->MillisecondsToNextRedraw());
    }
}

void Draw(CVeST* effect, double width, double height) {
    auto lock = VeSTLockControl(effect);
    if (TRunel* runtime = Runtime(effect)) {
        runtime->DoGfx(width, height);
    }
}

void MouseDown(CVeST* effect, double x, double y, VstInt32 buttons) {
    auto lock = VeSTLockControl(effect);
    if (TRunel* runtime = Runtime(effect)) {
        runtime->MouseDown(x, y, buttons);
    }
}

void MouseUp(CVeST* effect, double x, double y, VstInt32) {
    auto lock = VeSTLockControl(effect);
    if (TRunel* runtime = Runtime(effect)) {
        runtime->MouseUp(x, y);
    }
}

void MouseMoved(CVeST* effect, double x, double y, VstInt32) {
    auto lock = VeSTLockControl(effect);
    if (TRunel* runtime = Runtime(effect)) {
        runtime->MouseMoved(x, y);
    }
}

VstInt32 GetVendorVersion(CVeST* effect) {
    auto lock = VeSTLockControl(effect);
    TRunel* runtime = Runtime(effect);
    return runtime ? runtime->VendorVersion : 0;
}

// Copies one description text into a host buffer within the request's limit.
template <std::string CRunelDescription::*Text, std::size_t Limit>
VstInt32 CopyText(CVeST* effect, char* text) {
    auto lock = VeSTLockControl(effect);
    TRunel* runtime = Runtime(effect);
    if (!runtime || !text) {
        return 0;
    }
    CopyHostText(text, runtime->*Text, Limit);
    return 1;
}

void GetProgramName(CVeST* effect, char* text) {
    CopyText<&CRunelDescription::ProgramName, kVstMaxProgNameLen>(effect, text);
}

void SetProgramName(CVeST* effect, const char* text) {
    auto lock = VeSTLockControl(effect);
    TRunel* runtime = Runtime(effect);
    if (runtime && text) {
        runtime->ProgramName = text;
    }
}

VstInt32 GetProgramNameIndexed(CVeST*, VstInt32, VstInt32, char*) {
    return 0;
}

double GetParameter(CVeST* effect, VstInt32 index) {
    auto lock = VeSTLockControl(effect);
    TRunel* runtime = Runtime(effect);
    return runtime ? runtime->GetSliderNormalized(index) : 0.0;
}

void SetParameter(CVeST* effect, VstInt32 index, double value) {
    auto lock = VeSTLockControl(effect);
    if (TRunel* runtime = Runtime(effect)) {
        runtime->SetSliderNormalized(index, value);
    }
}

// Runs one parameter text operation of the runtime.
template <void (CRunelDescription::*Operation)(std::int32_t, char*)>
void ParameterText(CVeST* effect, VstInt32 index, char* text) {
    auto lock = VeSTLockControl(effect);
    if (TRunel* runtime = Runtime(effect)) {
        (runtime->*Operation)(index, text);
    }
}

void ProcessReplacing(CVeST* effect, float** inputs, float** outputs, VstInt32 frames) {
    if (TRunel* runtime = Runtime(effect)) {
        runtime->ProcessFloat(inputs, outputs, frames);
    }
}

void ProcessDoubleReplacing(CVeST* effect, double** inputs, double** outputs, VstInt32 frames) {
    if (TRunel* runtime = Runtime(effect)) {
        runtime->ProcessDouble(inputs, outputs, frames);
    }
}

VstInt32 GetChunk(CVeST* effect, void** data, bool) {
    auto lock = VeSTLockControl(effect);
    TRunel* runtime = Runtime(effect);
    return runtime && data ? runtime->GetChunk(data) : 0;
}

VstInt32 SetChunk(CVeST* effect, void* data, VstInt32 size, bool isPreset) {
    auto lock = VeSTLockControl(effect);
    TRunel* runtime = Runtime(effect);
    return runtime ? runtime->SetChunk(data, size, isPreset) : 0;
}

}  // namespace

TVeSTCallbacks RuntimeCallbacks() {
    return TVeSTCallbacks{
        Create,
        Destroy,
        RunHook<&TRunel::DoReset>,
        RunHook<&TRunel::DoSuspend>,
        RunHook<&TRunel::DoResume>,
        Idle,
        RunHook<&TRunel::DoClose>,
        Draw,
        MouseDown,
        MouseUp,
        MouseMoved,
        nullptr,  // keyDown
        nullptr,  // keyUp
        GetVendorVersion,
        CopyText<&CRunelDescription::VendorString, kVstMaxVendorStrLen>,
        CopyText<&CRunelDescription::ProductString, kVstMaxProductStrLen>,
        CopyText<&CRunelDescription::EffectName, kVstMaxEffectNameLen>,
        GetProgramName,
        SetProgramName,
        GetProgramNameIndexed,
        GetParameter,
        SetParameter,
        ParameterText<&CRunelDescription::GetSliderName>,
        ParameterText<&CRunelDescription::GetSliderLabel>,
        ParameterText<&CRunelDescription::GetSliderDisplay>,
        ProcessReplacing,
        ProcessDoubleReplacing,
        GetChunk,
        SetChunk,
    };
}
