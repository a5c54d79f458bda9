// The object a host talks to. It answers from the VST base classes and
// reaches the runtime only through its copy of the callback table.
#pragma once

#include <mutex>
#include <vector>

#include "editor/editor_client.h"
#include "platform/os/mutex.h"
#include "platform/os/pages.h"
#include "platform/vst/audioeffect.h"
#include "shell/callbacks.h"

class CFontDesc;
class TRunel;

class CVeST : public AudioEffectX, public CVeSTEditorClient {
public:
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

    // --- what the host services use
    TRunel* runtime() const { return script; }
    // The oldest unread event of the MIDI ring, or false when none is unread.
    bool receiveMidi(VstMidiEvent& event);
    // Holds the control lock for the caller's scope. It serialises every
    // entry but the audio ones; the audio thread never takes it.
    std::unique_lock<std::recursive_mutex> lockControl() override;
    std::unique_lock<std::recursive_mutex> tryLockControl() override;

    // --- what the editor uses: each paint holds the control lock and runs
    // the draw entry with the paint's context
    void paint(CDrawContext& context, double width, double height) override;
    void mouseDown(double x, double y, std::int32_t buttons) override;
    void mouseUp(double x, double y, std::int32_t buttons) override;
    void mouseMoved(double x, double y, std::int32_t buttons) override;
    void keyDown(const CKeyCode& key) override;
    void keyUp(const CKeyCode& key) override;
    std::int32_t editorIdle() override;

    // --- what the drawing and image bridges use
    // The context of the paint in progress; null outside a paint.
    CDrawContext* paintContext() const { return currentPaint; }

    // --- what the idle entry uses: in how many milliseconds the frame timer
    // is due again, -1 while it has none, for the editor's own timer
    void setFrameTimerDue(std::int32_t milliseconds) { frameTimerDue = milliseconds; }
    // The font description of that face (compared ignoring case) from the
    // instance's cache, made into the cache on first use.
    CFontDesc* fontFor(const char* face);

private:
    // shell/vest_access.h builds it
    friend CVeST* CreateVeST(TRunel*, const TVeSTCallbacks&, audioMasterCallback, VstInt32,
                             VstInt32);
    friend class CVeSTProbe;  // the tests' view of the state

    static constexpr VstInt32 kMidiRingSize = 1000;

    TRunel* script;
    std::int32_t frameTimerDue = -1;       // under the control lock
    CDrawContext* currentPaint = nullptr;  // not owned
    VstInt32 midiWrite = 0;
    VstInt32 midiRead = 0;
    std::vector<CFontDesc*> fonts;  // each holds one reference
    // A slot is read only after an event is written into it; its pages take
    // memory only once events arrive.
    platform::KeptPages<VstMidiEvent> midiRing{kMidiRingSize};
    TVeSTCallbacks callbacks;
    platform::RecursiveMutex controlLock;
};
