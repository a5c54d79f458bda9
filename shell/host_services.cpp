#include "shell/host_services.h"

#include "shell/cvest.h"

AEffect* VeSTGetAEffect(CVeST* effect) {
    return effect ? effect->getAeffect() : nullptr;
}

TRunel* VeSTGetRuntime(CVeST* effect) {
    return effect ? effect->runtime() : nullptr;
}

namespace {

// Runs one declaration or request on the effect: 1 when there is one, else 0.
template <typename Request>
int OnEffect(CVeST* effect, Request request) {
    if (!effect) {
        return 0;
    }
    request(*effect);
    return 1;
}

}  // namespace

int VeSTSetNumInputs(CVeST* effect, VstInt32 count) {
    return OnEffect(effect, [&](CVeST& host) { host.setNumInputs(count); });
}

int VeSTSetNumOutputs(CVeST* effect, VstInt32 count) {
    return OnEffect(effect, [&](CVeST& host) { host.setNumOutputs(count); });
}

int VeSTSetUniqueID(CVeST* effect, VstInt32 id) {
    return OnEffect(effect, [&](CVeST& host) { host.setUniqueID(id); });
}

int VeSTSetProgramsAreChunks(CVeST* effect, bool state) {
    return OnEffect(effect, [&](CVeST& host) { host.programsAreChunks(state); });
}

int VeSTSetInitialDelay(CVeST* effect, VstInt32 frames) {
    return OnEffect(effect, [&](CVeST& host) { host.setInitialDelay(frames); });
}

int VeSTSetIsSynth(CVeST* effect, bool state) {
    return OnEffect(effect, [&](CVeST& host) { host.isSynth(state); });
}

int VeSTSetParameterAutomated(CVeST* effect, VstInt32 index, double value) {
    return OnEffect(
        effect, [&](CVeST& host) { host.setParameterAutomated(index, static_cast<float>(value)); });
}

int VeSTUpdateDisplay(CVeST* effect) {
    return effect && effect->updateDisplay() ? 1 : 0;
}

VstInt32 VeSTGetNumInputs(CVeST* effect) {
    return effect ? effect->getAeffect()->numInputs : 0;
}

VstInt32 VeSTGetNumOutputs(CVeST* effect) {
    return effect ? effect->getAeffect()->numOutputs : 0;
}

float VeSTGetSampleRate(CVeST* effect) {
    return effect ? effect->getSampleRate() : 0.0f;
}

VstInt32 VeSTGetBlockSize(CVeST* effect) {
    return effect ? effect->getBlockSize() : 0;
}

namespace {

const VstTimeInfo* TimeInfo(CVeST* effect, VstInt32 filter) {
    return effect ? effect->getTimeInfo(filter) : nullptr;
}

}  // namespace

double VeSTGetTempo(CVeST* effect) {
    const VstTimeInfo* time = TimeInfo(effect, kVstTempoValid);
    return time ? time->tempo : 0.0;
}

int VeSTGetTimeSignature(CVeST* effect, double* tempo, double* numerator, double* denominator) {
    const VstTimeInfo* time = TimeInfo(effect, kVstTempoValid | kVstTimeSigValid);
    if (!time) {
        return 0;
    }
    if (tempo) {
        *tempo = time->tempo;
    }
    if (numerator) {
        *numerator = time->timeSigNumerator;
    }
    if (denominator) {
        *denominator = time->timeSigDenominator;
    }
    return 1;
}

int VeSTIsPlaying(CVeST* effect) {
    const VstTimeInfo* time = TimeInfo(effect, kVstTransportPlaying);
    return time && (time->flags & kVstTransportPlaying) ? 1 : 0;
}

int VeSTIsRecording(CVeST* effect) {
    const VstTimeInfo* time = TimeInfo(effect, kVstTransportRecording);
    return time && (time->flags & kVstTransportRecording) ? 1 : 0;
}

double VeSTGetPpqPos(CVeST* effect) {
    const VstTimeInfo* time = TimeInfo(effect, kVstPpqPosValid);
    return time ? time->ppqPos : 0.0;
}

double VeSTGetBarStartPos(CVeST* effect) {
    const VstTimeInfo* time = TimeInfo(effect, kVstBarsValid);
    return time ? time->barStartPos : 0.0;
}

namespace {

// Sends one event to the host in a one-event list.
int SendOneEvent(CVeST* effect, VstEvent* event) {
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = event;
    return effect->sendVstEventsToHost(&list) ? 1 : 0;
}

}  // namespace

int VeSTSendSysEx(CVeST* effect, const char* data, VstInt32 size, VstInt32 deltaFrames) {
    if (!effect || !data || size <= 0) {
        return 0;
    }
    VstMidiSysexEvent event{kVstSysExType,
                            static_cast<VstInt32>(sizeof(VstMidiSysexEvent)),
                            deltaFrames,
                            0,
                            size,
                            0,
                            const_cast<char*>(data),
                            0};
    return SendOneEvent(effect, reinterpret_cast<VstEvent*>(&event));
}

int VeSTSendMidi(CVeST* effect, VstInt32 deltaFrames, unsigned char status, unsigned char data1,
                 unsigned char data2) {
    if (!effect) {
        return 0;
    }
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return SendOneEvent(effect, reinterpret_cast<VstEvent*>(&event));
}

int VeSTReceiveMidi(CVeST* effect, VstInt32* deltaFrames, unsigned char* status,
                    unsigned char* data1, unsigned char* data2) {
    if (!effect) {
        return 0;
    }
    VstMidiEvent event{};
    const int received = effect->receiveMidi(event) ? 1 : 0;
    if (deltaFrames) {
        *deltaFrames = event.deltaFrames;
    }
    if (status) {
        *status = static_cast<unsigned char>(event.midiData[0]);
    }
    if (data1) {
        *data1 = static_cast<unsigned char>(event.midiData[1]);
    }
    if (data2) {
        *data2 = static_cast<unsigned char>(event.midiData[2]);
    }
    return received;
}

VstInt32 VeSTGetHostVersion(CVeST* effect) {
    return effect ? effect->getMasterVersion() : 0;
}

VstInt32 VeSTGetHostCurrentUniqueId(CVeST* effect) {
    return effect ? effect->getCurrentUniqueId() : 0;
}

int VeSTHostIdle(CVeST* effect) {
    return OnEffect(effect, [&](CVeST& host) { host.masterIdle(); });
}

int VeSTGetHostVendorString(CVeST* effect, char* text) {
    return effect && effect->getHostVendorString(text) ? 1 : 0;
}

int VeSTGetHostProductString(CVeST* effect, char* text) {
    return effect && effect->getHostProductString(text) ? 1 : 0;
}

VstInt32 VeSTGetHostVendorVersion(CVeST* effect) {
    return effect ? effect->getHostVendorVersion() : 0;
}

VstInt32 VeSTGetHostLanguage(CVeST* effect) {
    return effect ? effect->getHostLanguage() : 0;
}
