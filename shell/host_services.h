// What the runtime asks of the host, through the host-facing effect. Every
// service is safe with a null effect and then answers 0 and does nothing.
//
// One group of the runtime's interface for effects, of which this meter
// calls some: the README's table says which, and which are kept for others.
#pragma once

#include "platform/vst/vst_abi.h"

class CVeST;
class TRunel;

AEffect* VeSTGetAEffect(CVeST* effect);
TRunel* VeSTGetRuntime(CVeST* effect);

// Declarations toward the host.
int VeSTSetNumInputs(CVeST* effect, VstInt32 count);
int VeSTSetNumOutputs(CVeST* effect, VstInt32 count);
int VeSTSetUniqueID(CVeST* effect, VstInt32 id);
int VeSTSetProgramsAreChunks(CVeST* effect, bool state);
int VeSTSetInitialDelay(CVeST* effect, VstInt32 frames);
int VeSTSetIsSynth(CVeST* effect, bool state);
int VeSTSetParameterAutomated(CVeST* effect, VstInt32 index, double value);
int VeSTUpdateDisplay(CVeST* effect);

// Values the host set.
VstInt32 VeSTGetNumInputs(CVeST* effect);
VstInt32 VeSTGetNumOutputs(CVeST* effect);
float VeSTGetSampleRate(CVeST* effect);
VstInt32 VeSTGetBlockSize(CVeST* effect);

// Time information, asked afresh on every call; 0 when the host gives none.
double VeSTGetTempo(CVeST* effect);
int VeSTGetTimeSignature(CVeST* effect, double* tempo, double* numerator, double* denominator);
int VeSTIsPlaying(CVeST* effect);
int VeSTIsRecording(CVeST* effect);
double VeSTGetPpqPos(CVeST* effect);
double VeSTGetBarStartPos(CVeST* effect);

// Events toward the host and from the MIDI ring.
int VeSTSendSysEx(CVeST* effect, const char* data, VstInt32 size, VstInt32 deltaFrames);
int VeSTSendMidi(CVeST* effect, VstInt32 deltaFrames, unsigned char status, unsigned char data1,
                 unsigned char data2);
int VeSTReceiveMidi(CVeST* effect, VstInt32* deltaFrames, unsigned char* status,
                    unsigned char* data1, unsigned char* data2);

// Questions about the host.
VstInt32 VeSTGetHostVersion(CVeST* effect);
VstInt32 VeSTGetHostCurrentUniqueId(CVeST* effect);
int VeSTHostIdle(CVeST* effect);
int VeSTGetHostVendorString(CVeST* effect, char* text);
int VeSTGetHostProductString(CVeST* effect, char* text);
VstInt32 VeSTGetHostVendorVersion(CVeST* effect);
VstInt32 VeSTGetHostLanguage(CVeST* effect);
