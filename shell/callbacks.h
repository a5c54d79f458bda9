// The table of plain functions through which the host-facing effect reaches
// the runtime. Every entry takes the effect first; a null entry gets the
// neutral answer.
#pragma once

#include "platform/vst/vst_abi.h"

class CVeST;

struct TVeSTCallbacks {
    void (*create)(CVeST* effect);
    void (*destroy)(CVeST* effect);
    void (*open)(CVeST* effect);
    void (*suspend)(CVeST* effect);
    void (*resume)(CVeST* effect);
    void (*idle)(CVeST* effect);
    void (*close)(CVeST* effect);
    void (*draw)(CVeST* effect, double width, double height);
    void (*mouseDown)(CVeST* effect, double x, double y, VstInt32 buttons);
    void (*mouseUp)(CVeST* effect, double x, double y, VstInt32 buttons);
    void (*mouseMoved)(CVeST* effect, double x, double y, VstInt32 buttons);
    void (*keyDown)(CVeST* effect, VstInt32 character, unsigned char modifier, unsigned char virt);
    void (*keyUp)(CVeST* effect, VstInt32 character, unsigned char modifier, unsigned char virt);
    VstInt32 (*getVendorVersion)(CVeST* effect);
    VstInt32 (*getVendorString)(CVeST* effect, char* text);
    VstInt32 (*getProductString)(CVeST* effect, char* text);
    VstInt32 (*getEffectName)(CVeST* effect, char* text);
    void (*getProgramName)(CVeST* effect, char* text);
    void (*setProgramName)(CVeST* effect, const char* text);
    VstInt32 (*getProgramNameIndexed)(CVeST* effect, VstInt32 category, VstInt32 index, char* text);
    double (*getParameter)(CVeST* effect, VstInt32 index);
    void (*setParameter)(CVeST* effect, VstInt32 index, double value);
    void (*getParameterName)(CVeST* effect, VstInt32 index, char* text);
    void (*getParameterLabel)(CVeST* effect, VstInt32 index, char* text);
    void (*getParameterDisplay)(CVeST* effect, VstInt32 index, char* text);
    void (*processReplacing)(CVeST* effect, float** inputs, float** outputs, VstInt32 frames);
    void (*processDoubleReplacing)(CVeST* effect, double** inputs, double** outputs,
                                   VstInt32 frames);
    VstInt32 (*getChunk)(CVeST* effect, void** data, bool isPreset);
    VstInt32 (*setChunk)(CVeST* effect, void* data, VstInt32 size, bool isPreset);
};
static_assert(sizeof(TVeSTCallbacks) == 29 * sizeof(void*), "29 entries, nothing else");
