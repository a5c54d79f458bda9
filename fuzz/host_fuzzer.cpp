// Plays a careless or hostile host to one instance per input: requests with
// any arguments, texts, state chunks with and without the marker, event
// lists, blocks of audio in both precisions, time records, window-less
// paints, mouse and key events on the editor's view, and calls through the
// table without an instance, in any order. After each step it checks
// what the host can see and aborts with the name of a broken property.
//
// The input is a list of steps, each an action byte and its arguments
// (fuzz_input.h reads them); scripts/fuzz.sh runs it from fuzz/corpus.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "broken_property.h"
#include "checking_context.h"
#include "editor/vest_editor.h"
#include "effect/runel_effect.h"
#include "fuzz_host.h"
#include "fuzz_input.h"
#include "kept_images.h"
#include "shell/cvest.h"
#include "shell/host_services.h"

namespace {

constexpr int kMaxFrames = 8192;
constexpr int kStateValues = 64;
constexpr int kMaxEvents = 48;
constexpr int kTextBuffer = 512;
constexpr char kUntouched = 'Z';

// What one input may ask for at most; steps beyond it do nothing. A paint
// costs as much as three hundred cheap steps, a save forty, a load, an open
// or a resume twenty, and an input of 4 KiB could ask for hundreds of them
// (a run of zero bytes is a run of opens). None takes another path when
// repeated: two paints after audio give the traces two new points side by
// side, and the glow's phase, which wraps at the 90th frame of a session,
// also moves in the frames that a paint lets the editor draw unseen before it.
constexpr int kMaxPaints = 2;
constexpr int kMaxSaves = 8;
constexpr int kMaxLoads = 8;
constexpr int kMaxRestarts = 4;  // opens and resumes after the session's own
constexpr VstInt32 kMaxFramesPerInput = 8 * kMaxFrames;

// Opcodes whose pointer or value the plug-in must trust as a host
// structure; they get neither here. effClose ends the session; chunks and
// event lists have actions of their own.
bool TakesAHostStructure(VstInt32 opcode) {
    switch (opcode) {
        case effEditOpen:
        case effSetSpeakerArrangement:
        case effGetSpeakerArrangement:
        case effBeginLoadBank:
        case effBeginLoadProgram:
            return true;
        default:
            return false;
    }
}

bool HasAnActionOfItsOwn(VstInt32 opcode) {
    return opcode == effClose || opcode == effGetChunk || opcode == effSetChunk ||
           opcode == effProcessEvents;
}

bool StartsOver(VstInt32 opcode, VstIntPtr value) {
    return opcode == effOpen || (opcode == effMainsChanged && value != 0);
}

// The longest text a request may write into a host buffer, or -1 when it
// writes none.
int TextLimit(VstInt32 opcode) {
    switch (opcode) {
        case effGetProgramName:
        case effGetProgramNameIndexed:
            return kVstMaxProgNameLen;
        case effGetParamLabel:
        case effGetParamDisplay:
        case effGetParamName:
            return kVstMaxParamStrLen;
        case effGetEffectName:
            return kVstMaxEffectNameLen;
        case effGetVendorString:
        case effGetProductString:
            return kVstMaxVendorStrLen;
        default:
            return -1;
    }
}

// A text buffer of the host: untouched bytes, terminated at its very end.
struct TextBuffer {
    char bytes[kTextBuffer];

    void fill() {
        std::memset(bytes, kUntouched, sizeof bytes);
        bytes[kTextBuffer - 1] = '\0';
    }
    // Either untouched, or a terminated text of at most limit characters
    // with nothing written beyond its terminator's place.
    bool holdsTextWithin(int limit) const {
        auto text = static_cast<std::size_t>(limit) + 1;
        return untouchedFrom(0) ||
               (std::memchr(bytes, '\0', text) != nullptr && untouchedFrom(text));
    }

private:
    // Whether the bytes from start up to the terminator at the end are all
    // untouched, compared as memory with a filled buffer.
    bool untouchedFrom(std::size_t start) const {
        static const TextBuffer kFilled = [] {
            TextBuffer filled;
            filled.fill();
            return filled;
        }();
        return std::memcmp(bytes + start, kFilled.bytes + start, kTextBuffer - 1 - start) == 0;
    }
};

// Audio buffers of the largest block, kept for the whole run.
template <typename Sample>
struct AudioBuffers {
    Sample in[2][kMaxFrames];
    Sample out[2][kMaxFrames];
    Sample expected[2][kMaxFrames];
};
AudioBuffers<float> floatAudio;
AudioBuffers<double> doubleAudio;

// Storage of one event list.
struct EventStorage {
    VstMidiEvent midi[kMaxEvents];
    VstMidiSysexEvent sysex[kMaxEvents];
    char dump[64];
    struct {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[kMaxEvents];
    } list;
};
EventStorage eventStorage;
unsigned char chunkBytes[81 * 4 + 3];

bool SameValue(float a, float b) {
    return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
}

class Session {
public:
    // The host gives no time information until an input hands it a record.
    explicit Session(FuzzInput& input)
        : input(input),
          effect(StartInstance(NoTimeInfo(testHost))),
          host(static_cast<CVeST*>(effect->object)) {
        dispatch(effOpen);
        dispatch(effMainsChanged, 0, 1);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void step() {
        switch (input.take<std::uint8_t>() % 12) {
            case 0:
                return request();
            case 1:
                return programName();
            case 2:
                return canDo();
            case 3:
                return load();
            case 4:
                return save();
            case 5:
                return input.take<std::uint8_t>() & 1 ? audio(doubleAudio) : audio(floatAudio);
            case 6:
                return events();
            case 7:
                return timeRecord();
            case 8:
                return paint();
            case 9:
                return mouseOrKey();
            case 10:
                return parameter();
            default:
                return withoutInstance();
        }
    }

private:
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    // Any opcode with any index, value and option, with a text buffer or none.
    void request() {
        auto opcode = static_cast<VstInt32>(input.take<std::uint8_t>() % 80);
        auto index = input.take<VstInt32>();
        auto value = input.take<VstIntPtr>();
        auto opt = input.take<float>();
        bool withBuffer = input.take<std::uint8_t>() & 1;
        if (HasAnActionOfItsOwn(opcode)) {
            return;
        }
        if (StartsOver(opcode, value)) {
            if (restartsLeft == 0) {
                return;
            }
            --restartsLeft;
        }
        if (TakesAHostStructure(opcode)) {
            value = 0;
            withBuffer = false;
        }
        text.fill();
        VstIntPtr answer = dispatch(opcode, index, value, withBuffer ? text.bytes : nullptr, opt);
        // Our render request needs a record that a text buffer never holds.
        Check(opcode != effVendorSpecific || answer == 0, "no other vendor request is answered");
        if (withBuffer && TextLimit(opcode) >= 0) {
            Check(text.holdsTextWithin(TextLimit(opcode)), "texts written stay within their limit");
        }
    }

    // A terminated text of up to 255 bytes from the input.
    std::string takeText() {
        std::string taken(input.take<std::uint8_t>(), '\0');
        input.copyOut(taken.data(), taken.size());
        return taken.c_str();
    }

    void programName() {
        std::string name = takeText();
        dispatch(effSetProgramName, 0, 0, name.data());
        text.fill();
        dispatch(effGetProgramName, 0, 0, text.bytes);
        Check(text.holdsTextWithin(kVstMaxProgNameLen), "the program name stays within 24");
    }

    void canDo() {
        std::string asked = takeText();
        VstIntPtr answer = dispatch(effCanDo, 0, 0, asked.data());
        Check(answer == (asked == "receiveVstMidiEvent" ? 1 : -1), "canDo knows one text");
    }

    // A chunk with or without the marker, whole values and stray bytes.
    void load() {
        auto shape = input.take<std::uint8_t>();
        bool marked = shape & 1;
        std::size_t values = input.below(80);
        std::size_t size = (values + (marked ? 1 : 0)) * sizeof(float) + (shape >> 1) % 4;
        unsigned char* bytes = chunk;
        if (marked) {
            std::memcpy(bytes, &CRunelFiles::kChunkMarker, sizeof(float));
            bytes += sizeof(float);
        }
        input.copyOut(bytes, size - static_cast<std::size_t>(bytes - chunk));
        if (loadsLeft == 0) {
            return;
        }
        --loadsLeft;
        auto isPreset = static_cast<VstInt32>(shape >> 3);
        VstIntPtr answer =
            dispatch(effSetChunk, isPreset, static_cast<VstIntPtr>(size), size ? chunk : nullptr);
        Check(answer == static_cast<VstIntPtr>(size) || size == 0, "a load takes the whole chunk");
        expectLoaded(size);
    }

    // What a load must have left: the values after a marker, the rest kept.
    void expectLoaded(std::size_t size) {
        float first = 0;
        if (size < sizeof(float) || (std::memcpy(&first, chunk, sizeof first), first != -1000.0f)) {
            return;
        }
        std::size_t values = size / sizeof(float) - 1;
        for (std::size_t k = 0; k < values && k < kStateValues; ++k) {
            std::memcpy(&state[k], chunk + (k + 1) * sizeof(float), sizeof(float));
        }
    }

    void save() {
        auto shape = input.take<std::uint8_t>();
        auto isPreset = static_cast<VstInt32>(shape & 1);
        if (shape & 2) {
            Check(dispatch(effGetChunk, isPreset) == 0, "a save without a pointer answers 0");
            return;
        }
        if (savesLeft == 0) {
            return;
        }
        --savesLeft;
        void* data = nullptr;
        VstIntPtr size = dispatch(effGetChunk, isPreset, 0, &data);
        Check(size == (kStateValues + 1) * 4 && data, "a save is the marker and 64 values");
        const auto* values = static_cast<const float*>(data);
        Check(values[0] == -1000.0f, "a save starts with the marker");
        for (int k = 0; k < kStateValues; ++k) {
            Check(SameValue(values[k + 1], state[k]), "a save gives back the values loaded");
        }
    }

    template <typename Sample>
    void audio(AudioBuffers<Sample>& buffers) {
        auto shape = input.take<std::uint8_t>();
        bool inPlace = shape & 1;
        // Mostly short blocks, which reach the same code as long ones sooner.
        auto frames = static_cast<VstInt32>(shape < 0xF0 ? shape >> 2 : input.below(kMaxFrames));
        frames = std::min(frames, framesLeft);
        framesLeft -= frames;
        fillSamples(buffers, frames);
        Sample* inputs[2] = {buffers.in[0], buffers.in[1]};
        Sample* outputs[2] = {buffers.out[0], buffers.out[1]};
        Sample** target = inPlace ? inputs : outputs;
        if constexpr (sizeof(Sample) == sizeof(double)) {
            effect->processDoubleReplacing(effect, inputs, target, frames);
        } else {
            effect->process(effect, inputs, outputs, frames);  // deprecated, and a no-op
            effect->processReplacing(effect, inputs, target, frames);
        }
        for (int c = 0; c < 2; ++c) {
            Check(std::memcmp(target[c], buffers.expected[c],
                              sizeof(Sample) * static_cast<std::size_t>(frames)) == 0,
                  "audio passes through bit for bit");
        }
    }

    // Up to 64 samples per channel from the input, repeated over the block.
    // The repeats are copied in doubling runs: a traced loop over every
    // frame would cost more than the audio call it feeds.
    template <typename Sample>
    void fillSamples(AudioBuffers<Sample>& buffers, VstInt32 frames) {
        auto given = static_cast<std::size_t>(input.below(64));
        auto count = static_cast<std::size_t>(frames);
        for (int c = 0; c < 2; ++c) {
            Sample* samples = buffers.in[c];
            input.copyOut(samples, given * sizeof(Sample));
            for (std::size_t i = 0; i < std::min(given, count); ++i) {
                if (std::isfinite(samples[i])) {
                    largestSample = std::fmax(largestSample, std::fabs(double(samples[i])));
                }
            }
            if (given == 0) {
                std::memset(samples, 0, count * sizeof(Sample));
            }
            for (std::size_t filled = given; filled > 0 && filled < count; filled *= 2) {
                std::memcpy(samples + filled, samples,
                            std::min(filled, count - filled) * sizeof(Sample));
            }
            std::memcpy(buffers.expected[c], samples, count * sizeof(Sample));
        }
    }

    // An event list of MIDI, system exclusive and other events; the MIDI
    // ring then gives back the MIDI events in order.
    void events() {
        EventStorage& s = eventStorage;
        auto count = static_cast<VstInt32>(input.below(kMaxEvents));
        input.copyOut(s.dump, sizeof s.dump);
        for (VstInt32 i = 0; i < count; ++i) {
            s.list.events[i] = takeEvent(i);
        }
        s.list.numEvents = count;
        VstIntPtr answer = dispatch(effProcessEvents, 0, 0, &s.list);
        Check(answer == 1, "an event list is taken");
        for (VstInt32 i = 0; i < count; ++i) {
            if (s.list.events[i]->type != kVstMidiType) {
                continue;
            }
            unsigned char status = 0, data1 = 0, data2 = 0;
            VstInt32 delta = 0;
            Check(VeSTReceiveMidi(host, &delta, &status, &data1, &data2) == 1 &&
                      delta == s.midi[i].deltaFrames &&
                      status == static_cast<unsigned char>(s.midi[i].midiData[0]),
                  "the MIDI ring gives back the events in order");
        }
        Check(VeSTReceiveMidi(host, nullptr, nullptr, nullptr, nullptr) == 0,
              "the MIDI ring holds nothing more");
    }

    VstEvent* takeEvent(VstInt32 i) {
        EventStorage& s = eventStorage;
        auto kind = input.take<std::uint8_t>() % 3;
        if (kind == 1) {
            VstMidiSysexEvent& sysex = s.sysex[i];
            input.copyOut(&sysex, sizeof sysex);
            sysex.type = kVstSysExType;
            sysex.dumpBytes = static_cast<VstInt32>(input.below(sizeof s.dump));
            sysex.sysexDump = s.dump;
            return reinterpret_cast<VstEvent*>(&sysex);
        }
        VstMidiEvent& midi = s.midi[i];
        input.copyOut(&midi, sizeof midi);
        if (kind == 0) {
            midi.type = kVstMidiType;
        } else if (midi.type == kVstMidiType) {
            midi.type = kVstSysExType + 1;
        }
        return reinterpret_cast<VstEvent*>(&midi);
    }

    // What the host answers to audioMasterGetTime from now on: a record
    // from the input, or none.
    void timeRecord() {
        const bool hasTime = input.take<std::uint8_t>() & 1;
        VstTimeInfo record{};
        input.copyOut(&record, sizeof record);
        if (hasTime) {
            testHost.setTimeInfo(record);
        } else {
            testHost.setNoTimeInfo();
        }
    }

    static mv::host::TestHost& NoTimeInfo(mv::host::TestHost& testHost) {
        testHost.setNoTimeInfo();
        return testHost;
    }

    // A window-less paint, as a window's paint runs it: the editor's view
    // draws into a context that checks its coordinates (the render request,
    // which paints whole pictures, has a target of its own). Before it the
    // editor may have drawn up to 63 frames unseen, in which only the glow
    // moves: the first of them would have stepped the histories as this paint
    // does. The history it steps must hold only what the audio could have
    // produced.
    void paint() {
        auto shape = input.take<std::uint8_t>();
        if (shape & 1) {
            dispatch(effEditIdle);
        }
        if (shape & 2) {
            host->editorIdle();  // as an open editor's idle runs the frame timer
        }
        if (paintsLeft == 0) {
            return;
        }
        --paintsLeft;
        auto* meter = static_cast<TRunelEffect*>(VeSTGetRuntime(host));
        for (int unseen = shape >> 2; unseen > 0; --unseen) {
            meter->GlowStep();
        }
        CheckingContext context;
        view.draw(&context);
        for (int point = 0; point < 200; ++point) {
            double value = meter->MemoryAt(0, point);
            Check(std::isfinite(value) && value >= 0 && value <= 2 * largestSample,
                  "the history holds only slews of the audio fed");
        }
    }

    // A mouse or key event on the editor's view, anywhere, with any buttons.
    void mouseOrKey() {
        auto kind = input.take<std::uint8_t>() % 4;
        CPoint where{input.take<double>(), input.take<double>()};
        auto buttons = input.take<std::int32_t>();
        if (kind == 0) {
            view.onMouseDown(where, buttons);
        } else if (kind == 1) {
            view.onMouseMoved(where, buttons);
        } else if (kind == 2) {
            view.onMouseUp(where, buttons);
        } else {
            CKeyCode key{buttons, input.take<unsigned char>(), input.take<unsigned char>()};
            Check(view.onKeyDown(key) == 1 && view.onKeyUp(key) == 1, "keys are taken");
        }
    }

    void parameter() {
        auto index = input.take<VstInt32>();
        auto value = input.take<float>();
        effect->setParameter(effect, index, value);
        float read = effect->getParameter(effect, index);
        Check(read == 0.0f, "an effect without parameters answers 0");
    }

    // The table's entries called with no instance, or with a copy of the
    // record whose object is gone: each answers 0 and touches nothing.
    void withoutInstance() {
        AEffect orphan = *effect;
        orphan.object = nullptr;
        AEffect* record = input.take<std::uint8_t>() & 1 ? &orphan : nullptr;
        auto opcode = static_cast<VstInt32>(input.take<std::uint8_t>() % 80);
        Check(effect->dispatcher(record, opcode, 0, 0, nullptr, 0) == 0,
              "a request without an instance answers 0");
        float floatIn[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}}, floatOut[2][4] = {};
        double doubleIn[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}}, doubleOut[2][4] = {};
        float* floatIns[2] = {floatIn[0], floatIn[1]};
        float* floatOuts[2] = {floatOut[0], floatOut[1]};
        double* doubleIns[2] = {doubleIn[0], doubleIn[1]};
        double* doubleOuts[2] = {doubleOut[0], doubleOut[1]};
        effect->process(record, floatIns, floatOuts, 4);
        effect->processReplacing(record, floatIns, floatOuts, 4);
        effect->processDoubleReplacing(record, doubleIns, doubleOuts, 4);
        effect->setParameter(record, 0, 0.5f);
        static constexpr float kNoFloats[2][4] = {};
        static constexpr double kNoDoubles[2][4] = {};
        Check(effect->getParameter(record, 0) == 0.0f &&
                  std::memcmp(floatOut, kNoFloats, sizeof floatOut) == 0 &&
                  std::memcmp(doubleOut, kNoDoubles, sizeof doubleOut) == 0,
              "audio and parameters without an instance do nothing");
    }

    FuzzInput& input;
    mv::host::TestHost testHost;  // closes the instance when the session ends
    AEffect* effect;
    CVeST* host;
    float state[kStateValues] = {};  // what a save must give back
    int savesLeft = kMaxSaves;
    int loadsLeft = kMaxLoads;
    int paintsLeft = kMaxPaints;
    int restartsLeft = kMaxRestarts;
    VstInt32 framesLeft = kMaxFramesPerInput;
    double largestSample = 0;  // the largest finite sample fed, as a magnitude
    TextBuffer text;
    unsigned char* chunk = chunkBytes;
    CVeSTView view{CRect{0, 0, 400, 400}, host};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KeepEditorImages();
    FuzzInput input(data, size);
    Session session(input);
    while (!input.empty()) {
        session.step();
    }
    return 0;
}
