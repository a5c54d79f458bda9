// A VST 2.4 host of our own that a test (or the command-line host) scripts:
// it instantiates a plug-in through its exported entry, answers the plug-in's
// requests as a real host would, and logs every request it was sent.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vst/vst_abi.h"
#include "tools/host/plugin_binary.h"

namespace mv::host {

// One event of a list the plug-in sent with audioMasterProcessEvents.
struct HostEvent {
    VstInt32 type = 0;
    VstInt32 deltaFrames = 0;
    std::string data;  // a MIDI event's three bytes, or a system-exclusive dump
};

// One request the plug-in sent to the host callback.
struct HostRequest {
    VstInt32 opcode = 0;
    VstInt32 index = 0;
    VstIntPtr value = 0;  // for audioMasterGetTime: the filter word
    float opt = 0.0f;
    bool nullEffect = false;        // the plug-in passed no AEffect
    std::string text;               // for audioMasterCanDo: the text asked about
    std::vector<HostEvent> events;  // for audioMasterProcessEvents: what came
};

// The name of a host callback opcode ("audioMasterVersion"), or its number.
std::string HostOpcodeName(VstInt32 opcode);

// The names of the flag bits set in an AEffect flag word, joined by '|'.
std::string EffectFlagNames(VstInt32 flags);

// What a host reads from the plug-in before it opens it.
struct StartView {
    VstIntPtr category = 0;
    std::string effectName;
    std::string vendor;
    std::string product;
};

// The answers of an editor start: open first, then the size.
struct EditorStart {
    VstIntPtr openAnswer = 0;
    VstIntPtr rectAnswer = 0;
    bool hasRect = false;  // the plug-in handed back an ERect
    ERect rect{};
};

// An answer that came with a text written into a host buffer.
struct TextAnswer {
    VstIntPtr answer = 0;
    std::string text;
};

// Channel buffers in the form the process calls take (T** per direction).
template <typename T>
class ChannelBuffers {
public:
    ChannelBuffers(int channels, int frames)
        : frames_(frames),
          samples_(static_cast<size_t>(channels) * static_cast<size_t>(frames), T(0)),
          pointers_(static_cast<size_t>(channels)) {
        for (int c = 0; c < channels; ++c)
            pointers_[static_cast<size_t>(c)] = samples_.data() + static_cast<size_t>(c) * frames;
    }
    T** data() { return pointers_.data(); }
    T* channel(int c) { return pointers_[static_cast<size_t>(c)]; }
    const T* channel(int c) const { return pointers_[static_cast<size_t>(c)]; }
    int channels() const { return static_cast<int>(pointers_.size()); }
    int frames() const { return frames_; }

private:
    int frames_;
    std::vector<T> samples_;
    std::vector<T*> pointers_;
};

class TestHost {
public:
    static constexpr VstIntPtr kDefaultVersion = kVstVersion;

    TestHost();
    ~TestHost();  // closes a plug-in that is still open
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // --- what the host answers -------------------------------------------
    // The answer to audioMasterVersion (2400; 0 plays a host that cannot host).
    void setHostVersion(VstIntPtr version) { hostVersion_ = version; }
    // The record audioMasterGetTime answers with; the default is a stopped
    // transport at 120 BPM in 4/4. Set it while no audio is processed.
    void setTimeInfo(const VstTimeInfo& info);
    // From now on audioMasterGetTime answers 0.
    void setNoTimeInfo() { timeInfoValid_ = false; }
    const VstTimeInfo& timeInfo() const { return timeInfo_; }
    // The answer to audioMasterCanDo for a text (texts not set answer 0).
    void setHostCanDo(const std::string& text, VstIntPtr answer);
    // Whether requests go to the log (they do unless set otherwise). Without
    // the log an answer allocates and locks nothing but for audioMasterCanDo:
    // the host then adds no allocation to a run that makes them fail, no
    // ordering between the threads of a run under ThreadSanitizer, and no
    // cost to a fuzz target's many requests.
    void setLogging(bool on) { logging_ = on; }

    double sampleRate() const { return sampleRate_; }
    VstInt32 blockSize() const { return blockSize_; }

    // --- the plug-in -------------------------------------------------------
    // Calls the entry of that name with this host's callback. Returns the
    // AEffect (its user field then points to this host) or null; a plug-in
    // still open from before is closed first.
    AEffect* instantiate(PluginBinary& binary, const char* entryName = "VSTPluginMain");
    // The same through an entry already in this process: a plug-in's entry
    // function, or a test's own assembly of an instance from the callback.
    AEffect* instantiate(const std::function<AEffect*(audioMasterCallback)>& entry);
    AEffect* effect() const { return effect_; }

    // The dispatcher; 0 when no plug-in is open. effSetSampleRate and
    // effSetBlockSize also become what the host answers when asked for them;
    // after effClose the host holds no plug-in any more.
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);

    // A request that writes a text into a buffer of bufferSize bytes,
    // zero-filled first.
    TextAnswer dispatchText(VstInt32 opcode, VstInt32 index = 0, size_t bufferSize = 256);

    // The process calls, as an audio thread makes them: requests made from
    // inside answer audioMasterGetCurrentProcessLevel with 2 (real time).
    // Each block moves the time record's position on by its frames.
    void processFloat(float** inputs, float** outputs, VstInt32 frames);
    void processDouble(double** inputs, double** outputs, VstInt32 frames);
    void setParameter(VstInt32 index, float value);
    float getParameter(VstInt32 index);

    // effClose: the plug-in deletes itself.
    void close();

    // The usual start of a real host: category and names BEFORE effOpen (as
    // some hosts ask), then effOpen, effSetSampleRate, effSetBlockSize and
    // effMainsChanged 1.
    StartView startLikeARealHost(float sampleRate = 44100.0f, VstInt32 blockSize = 512);
    // effMainsChanged 0.
    void suspend() { dispatch(effMainsChanged, 0, 0); }
    // The editor start of hosts that open the editor before they ask its size.
    EditorStart openEditorLikeARealHost(void* parent);
    // The editor painted into pixels through the plug-in's render request
    // (straight RGBA, top row first); empty when the plug-in painted nothing.
    std::vector<unsigned char> renderEditor(int width = 400, int height = 400);
    // The same into `pixels`, which keeps its memory from one frame to the
    // next (a frame then allocates nothing).
    void renderEditor(std::vector<unsigned char>& pixels, int width = 400, int height = 400);
    // The same into width × height × 4 bytes the caller holds; false when the
    // plug-in painted nothing.
    bool renderEditorInto(unsigned char* rgba, int width = 400, int height = 400);

    // --- the request log -------------------------------------------------
    std::vector<HostRequest> requests() const;
    std::vector<HostRequest> requests(VstInt32 opcode) const;  // of that opcode only
    void clearRequests();

    // The host callback handed to the plug-in.
    static VstIntPtr Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt);

private:
    VstIntPtr answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt);
    void advanceTime(VstInt32 frames);

    AEffect* effect_ = nullptr;

    std::atomic<VstIntPtr> hostVersion_{kDefaultVersion};
    std::atomic<double> sampleRate_{44100.0};
    std::atomic<VstInt32> blockSize_{1024};

    VstTimeInfo timeInfo_{};
    std::atomic<bool> timeInfoValid_{true};
    std::atomic<bool> logging_{true};

    mutable std::mutex mutex_;  // guards the log and the canDo table
    std::vector<HostRequest> log_;
    std::map<std::string, VstIntPtr, std::less<>> canDo_;
};

}  // namespace mv::host
