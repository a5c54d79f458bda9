// The object a host talks to. It answers from the VST base classes and
// reaches the runtime only through its copy of the callback table.
#pragma once

#include <mutex>
#include <vector>

#include "platform/os/pages.h"
#include "platform/vst/audioeffect.h"
#include "shell/callbacks.h"

class CDrawContext;
class CFontDesc;
class TRunel;

class CVeST : public AudioEffectX {
public:
    static constexpr VstInt32 kMidiRingSize = 1000;

    CVeST(TRunel* script, const TVeSTCallbacks& table, audioMasterCallback audioMaster,
          VstInt32 numPrograms, VstInt32 numParams);
    ~CVeST() override;

    void open() override;
    void close() override;
    void suspend() override;
    void resume() override;
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    VstInt32 processEvents(VstEvents* events) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    TRunel* script;
    CDrawContext* drawContext = nullptr;  // the paint in progress; not owned
    VstInt32 midiWrite = 0;
    VstInt32 midiRead = 0;
    std::vector<CFontDesc*> fonts;  // each holds one reference
    // Its pages take memory only once events arrive.
    platform::ZeroedPages<VstMidiEvent> midiRing{kMidiRingSize};
    TVeSTCallbacks callbacks;
    // Serialises every entry but the audio ones; the audio thread never takes it.
    std::recursive_mutex controlLock;
};

// Builds the host-facing effect around a runtime object, or null when the
// host cannot host (it answers 0 to audioMasterVersion). The effect owns the
// runtime object once it is returned; until then it stays the caller's.
CVeST* CreateVeST(TRunel* script, const TVeSTCallbacks& table, audioMasterCallback audioMaster,
                  VstInt32 numPrograms, VstInt32 numParams);
