#include "tools/host/test_host.h"

#include "shell/render_request.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace mv::host {

namespace {

// The host whose entry call is running on this thread: while the entry runs,
// the plug-in may call back before any AEffect (and so its user field) exists.
thread_local TestHost* tHostBeingConstructed = nullptr;

// Set while this thread is inside a process call of the host.
thread_local bool tInAudio = false;

class AudioScope {
public:
    AudioScope() : previous_(std::exchange(tInAudio, true)) {}
    ~AudioScope() { tInAudio = previous_; }
    AudioScope(const AudioScope&) = delete;
    AudioScope& operator=(const AudioScope&) = delete;

private:
    bool previous_;
};

void CopyText(void* ptr, const char* text, size_t limit) {
    if (ptr == nullptr) return;
    char* out = static_cast<char*>(ptr);
    std::strncpy(out, text, limit);
    out[limit] = '\0';
}

// The events of a list the plug-in sent, as the log keeps them.
std::vector<HostEvent> EventsOf(const VstEvents* list) {
    std::vector<HostEvent> events;
    for (VstInt32 i = 0; list != nullptr && i < list->numEvents; ++i) {
        const VstEvent* event = list->events[i];
        if (event == nullptr) continue;
        HostEvent kept{event->type, event->deltaFrames, {}};
        if (event->type == kVstMidiType) {
            kept.data.assign(reinterpret_cast<const VstMidiEvent*>(event)->midiData, 3);
        } else if (event->type == kVstSysExType) {
            const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
            if (sysex->sysexDump != nullptr && sysex->dumpBytes > 0)
                kept.data.assign(sysex->sysexDump, static_cast<size_t>(sysex->dumpBytes));
        }
        events.push_back(std::move(kept));
    }
    return events;
}

// Stays within the buffer: stops at its end if the plug-in wrote no zero.
std::string TextOf(const std::vector<char>& buffer) {
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

}  // namespace

std::string HostOpcodeName(VstInt32 opcode) {
    switch (opcode) {
        case audioMasterAutomate:
            return "audioMasterAutomate";
        case audioMasterVersion:
            return "audioMasterVersion";
        case audioMasterCurrentId:
            return "audioMasterCurrentId";
        case audioMasterIdle:
            return "audioMasterIdle";
        case audioMasterWantMidi:
            return "audioMasterWantMidi";
        case audioMasterGetTime:
            return "audioMasterGetTime";
        case audioMasterProcessEvents:
            return "audioMasterProcessEvents";
        case audioMasterIOChanged:
            return "audioMasterIOChanged";
        case audioMasterSizeWindow:
            return "audioMasterSizeWindow";
        case audioMasterGetSampleRate:
            return "audioMasterGetSampleRate";
        case audioMasterGetBlockSize:
            return "audioMasterGetBlockSize";
        case audioMasterGetCurrentProcessLevel:
            return "audioMasterGetCurrentProcessLevel";
        case audioMasterGetVendorString:
            return "audioMasterGetVendorString";
        case audioMasterGetProductString:
            return "audioMasterGetProductString";
        case audioMasterGetVendorVersion:
            return "audioMasterGetVendorVersion";
        case audioMasterCanDo:
            return "audioMasterCanDo";
        case audioMasterGetLanguage:
            return "audioMasterGetLanguage";
        case audioMasterUpdateDisplay:
            return "audioMasterUpdateDisplay";
        case audioMasterBeginEdit:
            return "audioMasterBeginEdit";
        case audioMasterEndEdit:
            return "audioMasterEndEdit";
        default:
            return "audioMaster#" + std::to_string(opcode);
    }
}

std::string EffectFlagNames(VstInt32 flags) {
    static const std::pair<VstInt32, const char*> kNames[] = {
        {effFlagsHasEditor, "HasEditor"},
        {effFlagsHasClip, "HasClip"},
        {effFlagsHasVu, "HasVu"},
        {effFlagsCanMono, "CanMono"},
        {effFlagsCanReplacing, "CanReplacing"},
        {effFlagsProgramChunks, "ProgramChunks"},
        {effFlagsIsSynth, "IsSynth"},
        {effFlagsNoSoundInStop, "NoSoundInStop"},
        {effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
    };
    std::string names;
    VstInt32 rest = flags;
    for (const auto& [bit, name] : kNames) {
        if ((flags & bit) == 0) continue;
        if (!names.empty()) names += '|';
        names += name;
        rest &= ~bit;
    }
    if (rest != 0) {
        if (!names.empty()) names += '|';
        names += "unknown(" + std::to_string(rest) + ")";
    }
    return names;
}

TestHost::TestHost() {
    timeInfo_.sampleRate = sampleRate_;
    timeInfo_.tempo = 120.0;
    timeInfo_.timeSigNumerator = 4;
    timeInfo_.timeSigDenominator = 4;
    timeInfo_.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    // What the plug-in may ask about this host.
    for (const char* text :
         {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo", "receiveVstEvents",
          "receiveVstMidiEvent", "sizeWindow", "supplyIdle", "startStopProcess"})
        canDo_[text] = 1;
}

TestHost::~TestHost() {
    close();
}

void TestHost::setTimeInfo(const VstTimeInfo& info) {
    timeInfo_ = info;
    timeInfoValid_ = true;
}

void TestHost::setHostCanDo(const std::string& text, VstIntPtr answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    canDo_[text] = answer;
}

AEffect* TestHost::instantiate(PluginBinary& binary, const char* entryName) {
    return instantiate(binary.entry(entryName));
}

AEffect* TestHost::instantiate(const std::function<AEffect*(audioMasterCallback)>& entry) {
    close();
    if (!entry) return nullptr;
    TestHost* const previous = std::exchange(tHostBeingConstructed, this);
    AEffect* const effect = entry(&TestHost::Callback);
    tHostBeingConstructed = previous;
    if (effect != nullptr) effect->user = this;
    effect_ = effect;
    return effect;
}

VstIntPtr TestHost::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) {
    if (effect_ == nullptr || effect_->dispatcher == nullptr) return 0;
    if (opcode == effSetSampleRate) {
        sampleRate_ = opt;
        timeInfo_.sampleRate = opt;
    } else if (opcode == effSetBlockSize) {
        blockSize_ = static_cast<VstInt32>(value);
    }
    const VstIntPtr result = effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    if (opcode == effClose) effect_ = nullptr;
    return result;
}

TextAnswer TestHost::dispatchText(VstInt32 opcode, VstInt32 index, size_t bufferSize) {
    std::vector<char> buffer(bufferSize > 0 ? bufferSize : 1, '\0');
    TextAnswer result;
    result.answer = dispatch(opcode, index, 0, buffer.data());
    result.text = TextOf(buffer);
    return result;
}

void TestHost::processFloat(float** inputs, float** outputs, VstInt32 frames) {
    if (effect_ == nullptr || effect_->processReplacing == nullptr) return;
    {
        AudioScope audio;
        effect_->processReplacing(effect_, inputs, outputs, frames);
    }
    advanceTime(frames);
}

void TestHost::processDouble(double** inputs, double** outputs, VstInt32 frames) {
    if (effect_ == nullptr || effect_->processDoubleReplacing == nullptr) return;
    {
        AudioScope audio;
        effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
    }
    advanceTime(frames);
}

void TestHost::advanceTime(VstInt32 frames) {
    if (frames <= 0) return;
    timeInfo_.samplePos += frames;
    if (timeInfo_.sampleRate > 0.0)
        timeInfo_.ppqPos = timeInfo_.samplePos / timeInfo_.sampleRate * timeInfo_.tempo / 60.0;
}

void TestHost::setParameter(VstInt32 index, float value) {
    if (effect_ != nullptr && effect_->setParameter != nullptr)
        effect_->setParameter(effect_, index, value);
}

float TestHost::getParameter(VstInt32 index) {
    if (effect_ == nullptr || effect_->getParameter == nullptr) return 0.0f;
    return effect_->getParameter(effect_, index);
}

void TestHost::close() {
    if (effect_ != nullptr) dispatch(effClose);
    effect_ = nullptr;
}

StartView TestHost::startLikeARealHost(float sampleRate, VstInt32 blockSize) {
    StartView view;
    view.category = dispatch(effGetPlugCategory);
    view.effectName = dispatchText(effGetEffectName).text;
    view.vendor = dispatchText(effGetVendorString).text;
    view.product = dispatchText(effGetProductString).text;
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effMainsChanged, 0, 1);
    return view;
}

std::vector<unsigned char> TestHost::renderEditor(int width, int height) {
    std::vector<unsigned char> pixels;
    renderEditor(pixels, width, height);
    return pixels;
}

void TestHost::renderEditor(std::vector<unsigned char>& pixels, int width, int height) {
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (!renderEditorInto(pixels.data(), width, height)) pixels.clear();
}

bool TestHost::renderEditorInto(unsigned char* rgba, int width, int height) {
    RenderEditorRequest request = RenderRequestInto(
        rgba, static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4, width,
        height);
    return dispatch(effVendorSpecific, kRenderEditorRequest, 0, &request) == 1;
}

EditorStart TestHost::openEditorLikeARealHost(void* parent) {
    EditorStart start;
    start.openAnswer = dispatch(effEditOpen, 0, 0, parent);
    ERect* rect = nullptr;
    start.rectAnswer = dispatch(effEditGetRect, 0, 0, &rect);
    if (rect != nullptr) {
        start.hasRect = true;
        start.rect = *rect;
    }
    return start;
}

std::vector<HostRequest> TestHost::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::vector<HostRequest> TestHost::requests(VstInt32 opcode) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HostRequest> found;
    for (const HostRequest& request : log_)
        if (request.opcode == opcode) found.push_back(request);
    return found;
}

void TestHost::clearRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

VstIntPtr TestHost::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                             void* ptr, float opt) {
    TestHost* host = nullptr;
    if (effect != nullptr && effect->user != nullptr)
        host = static_cast<TestHost*>(effect->user);
    else
        host = tHostBeingConstructed;
    // A request from no instance this process knows: a host without a
    // plug-in to match it to still tells its version.
    if (host == nullptr) return opcode == audioMasterVersion ? kDefaultVersion : 0;
    return host->answer(effect, opcode, index, value, ptr, opt);
}

VstIntPtr TestHost::answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                           void* ptr, float opt) {
    VstIntPtr canDoAnswer = 0;
    const char* text = opcode == audioMasterCanDo ? static_cast<const char*>(ptr) : nullptr;
    if (logging_ || text != nullptr) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (text != nullptr) {
            const auto found = canDo_.find(std::string_view(text));
            if (found != canDo_.end()) canDoAnswer = found->second;
        }
        if (logging_) {
            HostRequest request;
            request.opcode = opcode;
            request.index = index;
            request.value = value;
            request.opt = opt;
            request.nullEffect = effect == nullptr;
            if (text != nullptr) request.text = text;
            if (opcode == audioMasterProcessEvents)
                request.events = EventsOf(static_cast<const VstEvents*>(ptr));
            log_.push_back(std::move(request));
        }
    }

    switch (opcode) {
        case audioMasterVersion:
            return hostVersion_;
        case audioMasterCurrentId:
            return effect != nullptr ? effect->uniqueID : 0;
        case audioMasterWantMidi:
            return 1;
        case audioMasterGetTime:
            return timeInfoValid_ ? reinterpret_cast<VstIntPtr>(&timeInfo_) : 0;
        case audioMasterProcessEvents:
        case audioMasterIOChanged:
            return 1;
        case audioMasterSizeWindow:
            return 1;
        case audioMasterGetSampleRate:
            return static_cast<VstIntPtr>(sampleRate_.load());
        case audioMasterGetBlockSize:
            return blockSize_;
        case audioMasterGetCurrentProcessLevel:
            return tInAudio ? 2 : 1;
        case audioMasterGetVendorString:
            CopyText(ptr, "Morrowvantage", kVstMaxVendorStrLen);
            return 1;
        case audioMasterGetProductString:
            CopyText(ptr, "mvhost", kVstMaxProductStrLen);
            return 1;
        case audioMasterGetVendorVersion:
            return 1000;
        case audioMasterCanDo:
            return canDoAnswer;
        case audioMasterGetLanguage:
            return 1;
        case audioMasterUpdateDisplay:
            return 1;
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
            return 1;
        default:
            return 0;
    }
}

}  // namespace mv::host
