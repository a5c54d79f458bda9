#include "platform/vst/audioeffect.h"

#include "platform/os/no_throw.h"

namespace {

AudioEffect* EffectOf(AEffect* e) {
    return e ? static_cast<AudioEffect*>(e->object) : nullptr;
}

VstIntPtr DispatcherProc(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) {
    AudioEffect* effect = EffectOf(e);
    if (!effect) {
        return 0;
    }
    VstIntPtr answer =
        NoThrow<VstIntPtr>(0, [&] { return effect->dispatcher(opcode, index, value, ptr, opt); });
    if (opcode == effClose) {
        delete effect;
    }
    return answer;
}

// The deprecated accumulating process call does nothing.
void ProcessProc(AEffect*, float**, float**, VstInt32) {}

void ProcessReplacingProc(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
    if (AudioEffect* effect = EffectOf(e)) {
        NoThrow([&] { effect->processReplacing(inputs, outputs, frames); });
    }
}

void ProcessDoubleReplacingProc(AEffect* e, double** inputs, double** outputs, VstInt32 frames) {
    if (AudioEffect* effect = EffectOf(e)) {
        NoThrow([&] { effect->processDoubleReplacing(inputs, outputs, frames); });
    }
}

void SetParameterProc(AEffect* e, VstInt32 index, float value) {
    AudioEffect* effect = EffectOf(e);
    if (effect && index >= 0 && index < effect->getNumParams()) {
        NoThrow([&] { effect->setParameter(index, value); });
    }
}

// The modifier bits a host passes as a float in opt: a value outside 0..255
// (NaN and the infinities included) carries no modifier.
unsigned char KeyModifiersOf(float opt) {
    return opt >= 0.0f && opt <= 255.0f ? static_cast<unsigned char>(opt) : 0;
}

float GetParameterProc(AEffect* e, VstInt32 index) {
    AudioEffect* effect = EffectOf(e);
    if (effect && index >= 0 && index < effect->getNumParams()) {
        return NoThrow(0.0f, [&] { return effect->getParameter(index); });
    }
    return 0.0f;
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = DispatcherProc;
    cEffect.process = ProcessProc;
    cEffect.setParameter = SetParameterProc;
    cEffect.getParameter = GetParameterProc;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = effFlagsCanReplacing;
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = ProcessReplacingProc;
    cEffect.processDoubleReplacing = ProcessDoubleReplacingProc;
}

AudioEffect::~AudioEffect() {
    delete editor;
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::setProgram(VstInt32 program) {
    if (program >= 0 && program < numPrograms) {
        curProgram = program;
    }
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
    if (state) {
        cEffect.flags |= flag;
    } else {
        cEffect.flags &= ~flag;
    }
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt) {
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstInt32 AudioEffect::getMasterVersion() {
    VstIntPtr version = callHost(audioMasterVersion);
    return version ? static_cast<VstInt32>(version) : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId() {
    return static_cast<VstInt32>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle() {
    callHost(audioMasterIdle);
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effOpen:
            open();
            return 0;
        case effClose:
            close();
            return 0;
        case effSetProgram:
            setProgram(static_cast<VstInt32>(value));
            return 0;
        case effGetProgram:
            return getProgram();
        case effSetProgramName:
            if (text) {
                setProgramName(text);
            }
            return 0;
        case effGetProgramName:
            if (text) {
                getProgramName(text);
            }
            return 0;
        case effGetParamLabel:
        case effGetParamDisplay:
        case effGetParamName:
            if (!text || !isParameterIndex(index)) {
                return 0;
            }
            if (opcode == effGetParamLabel) {
                getParameterLabel(index, text);
            } else if (opcode == effGetParamDisplay) {
                getParameterDisplay(index, text);
            } else {
                getParameterName(index, text);
            }
            return 0;
        case effSetSampleRate:
            setSampleRate(opt);
            return 0;
        case effSetBlockSize:
            setBlockSize(static_cast<VstInt32>(value));
            return 0;
        case effMainsChanged:
            if (value) {
                resume();
            } else {
                suspend();
            }
            return 0;
        case effEditGetRect:
            if (!ptr || !editor) {
                return 0;
            }
            return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        case effEditOpen:
            if (!ptr || !editor) {
                return 0;
            }
            return editor->open(ptr) ? 1 : 0;
        case effEditClose:
            if (editor) {
                editor->close();
            }
            return 0;
        case effEditIdle:
            if (editor) {
                editor->idle();
            }
            return 0;
        case effGetChunk:
            if (!ptr) {
                return 0;
            }
            return getChunk(static_cast<void**>(ptr), index != 0);
        case effSetChunk:
            if (!ptr || value < 0 || value > 0x7FFFFFFF) {
                return 0;
            }
            return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
        default:
            return 0;
    }
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effProcessEvents:
            return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
        case effCanBeAutomated:
            return canParameterBeAutomated(index) ? 1 : 0;
        case effString2Parameter:
            return text && isParameterIndex(index) && string2parameter(index, text) ? 1 : 0;
        case effGetProgramNameIndexed:
            return text && getProgramNameIndexed(static_cast<VstInt32>(value), index, text) ? 1 : 0;
        case effGetPlugCategory:
            return getPlugCategory();
        case effSetBypass:
            return setBypass(value != 0) ? 1 : 0;
        case effGetEffectName:
            return text && getEffectName(text) ? 1 : 0;
        case effGetVendorString:
            return text && getVendorString(text) ? 1 : 0;
        case effGetProductString:
            return text && getProductString(text) ? 1 : 0;
        case effGetVendorVersion:
            return getVendorVersion();
        case effCanDo:
            return text ? canDo(text) : 0;
        case effGetTailSize:
            return getTailSize();
        case effGetVstVersion:
            return getVstVersion();
        case effEditKeyDown:
        case effEditKeyUp: {
            if (!editor) {
                return 0;
            }
            VstKeyCode key{index, static_cast<unsigned char>(value), KeyModifiersOf(opt)};
            bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
            return used ? 1 : 0;
        }
        case effSetEditKnobMode:
            return editor && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
        case effVendorSpecific:
            return vendorSpecific(index, value, ptr, opt);
        case effSetTotalSampleToProcess:
            return value;
        default:
            return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

void AudioEffectX::resume() {
    char receiveMidi[] = "receiveVstMidiEvent";
    if ((cEffect.flags & effFlagsIsSynth) || canDo(receiveMidi) == 1) {
        wantEvents();
    }
}

VstInt32 AudioEffectX::getPlugCategory() {
    return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter) {
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::wantEvents(VstInt32 filter) {
    return callHost(audioMasterWantMidi, 0, filter) != 0;
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
    return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::updateDisplay() {
    return callHost(audioMasterUpdateDisplay) != 0;
}

void AudioEffectX::setParameterAutomated(VstInt32 index, float value) {
    if (!isParameterIndex(index)) {
        return;
    }
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

bool AudioEffectX::getHostVendorString(char* text) {
    return text && callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text) {
    return text && callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion() {
    return static_cast<VstInt32>(callHost(audioMasterGetVendorVersion));
}

VstInt32 AudioEffectX::getHostLanguage() {
    return static_cast<VstInt32>(callHost(audioMasterGetLanguage));
}
