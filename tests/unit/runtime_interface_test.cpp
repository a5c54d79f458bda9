// The runtime's interface for effects, one table per group: the host
// services, the drawing bridge, the image bridge and the editor services.
// Each row is one function with its inputs, its answer and what it then did;
// every function is tried without an effect (or handle, or paint) too, where
// it answers 0 and does nothing. The meter calls only some of them; the
// others are the interface of effects in general and are held to it here.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cvest_probe.h"
#include "editor/vest_editor.h"
#include "gfx/draw_bridge.h"
#include "gfx/image_bridge.h"
#include "platform/gui/bitmap.h"
#include "recording_context.h"
#include "runtime/paths.h"
#include "shell/editor_services.h"
#include "shell/host_services.h"
#include "tools/os/host_window.h"
#include "unit_host.h"

namespace {

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Hex(const std::string& bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        text += hex;
    }
    return text;
}

// The requests a host received, as "name index value opt" with the events
// of a list after it, separated by "; ".
std::string Asked(const TestHost& host) {
    std::string text;
    for (const mv::host::HostRequest& request : host.requests()) {
        if (!text.empty()) text += "; ";
        text += mv::host::HostOpcodeName(request.opcode) + " " + std::to_string(request.index) +
                " " + std::to_string(request.value) + " " + Number(request.opt);
        for (const mv::host::HostEvent& event : request.events) {
            text += " [type " + std::to_string(event.type) + " at " +
                    std::to_string(event.deltaFrames) + ": " + Hex(event.data) + "]";
        }
    }
    return text;
}

// Where a service, bridge function or editor service may write its answers.
struct OutValues {
    double tempo = -1, numerator = -1, denominator = -1;
    VstInt32 delta = -1;
    unsigned char status = 1, data1 = 1, data2 = 1;
    std::int32_t red = -1, green = -1, blue = -1, alpha = -1;
    std::int32_t width = -1, height = -1;
    char text[kVstMaxVendorStrLen + 1] = "untouched";

    std::string all() const {
        return Number(tempo) + " " + Number(numerator) + " " + Number(denominator) + " " +
               std::to_string(delta) + " " + std::to_string(status) + " " + std::to_string(data1) +
               " " + std::to_string(data2) + " " + rgba() + " " + std::to_string(width) + "x" +
               std::to_string(height) + " " + text;
    }
    std::string rgba() const {
        return std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue) +
               "," + std::to_string(alpha);
    }
};

struct ServiceRow {
    const char* service;
    std::function<double(CVeST*, OutValues&)> call;
    double answer;      // with an effect
    const char* asked;  // the host's requests, as Asked() writes them
    std::function<std::string(CVeST&, const OutValues&)> shows;  // what it then shows
    const char* expected;
};

std::string NoChange(CVeST&, const OutValues&) {
    return "";
}

AEffect& Fields(CVeST& effect) {
    return *effect.getAeffect();
}

}  // namespace

TEST(HostServiceContract, EachServiceAnswersAndActsAsItsRowSays) {
    const ServiceRow rows[] = {
        {"VeSTGetAEffect",
         [](CVeST* e, OutValues&) {
             AEffect* found = VeSTGetAEffect(e);
             return found ? (e && found == e->getAeffect() ? 1 : -1) : 0;
         },
         1, "", NoChange, ""},
        {"VeSTGetRuntime",
         [](CVeST* e, OutValues&) {
             TRunel* found = VeSTGetRuntime(e);
             return found ? (e && found == e->runtime() ? 1 : -1) : 0;
         },
         1, "", NoChange, ""},
        {"VeSTSetNumInputs", [](CVeST* e, OutValues&) { return VeSTSetNumInputs(e, 3); }, 1, "",
         [](CVeST& e, const OutValues&) { return std::to_string(Fields(e).numInputs); }, "3"},
        {"VeSTSetNumOutputs", [](CVeST* e, OutValues&) { return VeSTSetNumOutputs(e, 5); }, 1, "",
         [](CVeST& e, const OutValues&) { return std::to_string(Fields(e).numOutputs); }, "5"},
        {"VeSTSetUniqueID", [](CVeST* e, OutValues&) { return VeSTSetUniqueID(e, 1234); }, 1, "",
         [](CVeST& e, const OutValues&) { return std::to_string(Fields(e).uniqueID); }, "1234"},
        {"VeSTSetProgramsAreChunks",
         [](CVeST* e, OutValues&) { return VeSTSetProgramsAreChunks(e, true); }, 1, "",
         [](CVeST& e, const OutValues&) {
             return std::to_string(Fields(e).flags & effFlagsProgramChunks);
         },
         "32"},
        {"VeSTSetInitialDelay", [](CVeST* e, OutValues&) { return VeSTSetInitialDelay(e, 64); }, 1,
         "", [](CVeST& e, const OutValues&) { return std::to_string(Fields(e).initialDelay); },
         "64"},
        {"VeSTSetIsSynth", [](CVeST* e, OutValues&) { return VeSTSetIsSynth(e, true); }, 1, "",
         [](CVeST& e, const OutValues&) {
             return std::to_string(Fields(e).flags & effFlagsIsSynth);
         },
         "256"},
        {"VeSTSetParameterAutomated",
         [](CVeST* e, OutValues&) { return VeSTSetParameterAutomated(e, 0, 0.25); }, 1,
         "audioMasterAutomate 0 0 0.25", NoChange, ""},
        {"VeSTUpdateDisplay", [](CVeST* e, OutValues&) { return VeSTUpdateDisplay(e); }, 1,
         "audioMasterUpdateDisplay 0 0 0", NoChange, ""},
        {"VeSTGetNumInputs", [](CVeST* e, OutValues&) { return VeSTGetNumInputs(e); }, 2, "",
         NoChange, ""},
        {"VeSTGetNumOutputs", [](CVeST* e, OutValues&) { return VeSTGetNumOutputs(e); }, 2, "",
         NoChange, ""},
        {"VeSTGetSampleRate", [](CVeST* e, OutValues&) { return VeSTGetSampleRate(e); }, 44100, "",
         NoChange, ""},
        {"VeSTGetBlockSize", [](CVeST* e, OutValues&) { return VeSTGetBlockSize(e); }, 1024, "",
         NoChange, ""},
        {"VeSTGetTempo", [](CVeST* e, OutValues&) { return VeSTGetTempo(e); }, 120,
         "audioMasterGetTime 0 1024 0", NoChange, ""},
        {"VeSTGetTimeSignature",
         [](CVeST* e, OutValues& out) {
             return VeSTGetTimeSignature(e, &out.tempo, &out.numerator, &out.denominator);
         },
         1, "audioMasterGetTime 0 9216 0",
         [](CVeST&, const OutValues& out) {
             return Number(out.tempo) + " " + Number(out.numerator) + "/" + Number(out.denominator);
         },
         "120 3/4"},
        {"VeSTIsPlaying", [](CVeST* e, OutValues&) { return VeSTIsPlaying(e); }, 1,
         "audioMasterGetTime 0 2 0", NoChange, ""},
        {"VeSTIsRecording", [](CVeST* e, OutValues&) { return VeSTIsRecording(e); }, 1,
         "audioMasterGetTime 0 8 0", NoChange, ""},
        {"VeSTGetPpqPos", [](CVeST* e, OutValues&) { return VeSTGetPpqPos(e); }, 8.5,
         "audioMasterGetTime 0 512 0", NoChange, ""},
        {"VeSTGetBarStartPos", [](CVeST* e, OutValues&) { return VeSTGetBarStartPos(e); }, 8,
         "audioMasterGetTime 0 2048 0", NoChange, ""},
        {"VeSTSendSysEx",
         [](CVeST* e, OutValues&) { return VeSTSendSysEx(e, "\xF0\x7E\xF7", 3, 5); }, 1,
         "audioMasterProcessEvents 0 0 0 [type 6 at 5: f07ef7]", NoChange, ""},
        {"VeSTSendMidi", [](CVeST* e, OutValues&) { return VeSTSendMidi(e, 7, 0x90, 60, 100); }, 1,
         "audioMasterProcessEvents 0 0 0 [type 1 at 7: 903c64]", NoChange, ""},
        {"VeSTReceiveMidi",
         [](CVeST* e, OutValues& out) {
             VstMidiEvent note{};
             note.type = kVstMidiType;
             note.byteSize = sizeof note;
             note.deltaFrames = 9;
             note.midiData[0] = static_cast<char>(0x80);
             note.midiData[1] = 61;
             note.midiData[2] = 2;
             VstEvents list{1, 0, {reinterpret_cast<VstEvent*>(&note), nullptr}};
             if (e) e->processEvents(&list);
             return VeSTReceiveMidi(e, &out.delta, &out.status, &out.data1, &out.data2);
         },
         1, "",
         [](CVeST&, const OutValues& out) {
             return std::to_string(out.delta) + ": " + std::to_string(out.status) + " " +
                    std::to_string(out.data1) + " " + std::to_string(out.data2);
         },
         "9: 128 61 2"},
        {"VeSTGetHostVersion", [](CVeST* e, OutValues&) { return VeSTGetHostVersion(e); }, 2400,
         "audioMasterVersion 0 0 0", NoChange, ""},
        {"VeSTGetHostCurrentUniqueId",
         [](CVeST* e, OutValues&) { return VeSTGetHostCurrentUniqueId(e); }, 6248,
         "audioMasterCurrentId 0 0 0", NoChange, ""},
        {"VeSTHostIdle", [](CVeST* e, OutValues&) { return VeSTHostIdle(e); }, 1,
         "audioMasterIdle 0 0 0", NoChange, ""},
        {"VeSTGetHostVendorString",
         [](CVeST* e, OutValues& out) { return VeSTGetHostVendorString(e, out.text); }, 1,
         "audioMasterGetVendorString 0 0 0",
         [](CVeST&, const OutValues& out) { return std::string(out.text); }, "Morrowvantage"},
        {"VeSTGetHostProductString",
         [](CVeST* e, OutValues& out) { return VeSTGetHostProductString(e, out.text); }, 1,
         "audioMasterGetProductString 0 0 0",
         [](CVeST&, const OutValues& out) { return std::string(out.text); }, "mvhost"},
        {"VeSTGetHostVendorVersion",
         [](CVeST* e, OutValues&) { return VeSTGetHostVendorVersion(e); }, 1000,
         "audioMasterGetVendorVersion 0 0 0", NoChange, ""},
        {"VeSTGetHostLanguage", [](CVeST* e, OutValues&) { return VeSTGetHostLanguage(e); }, 1,
         "audioMasterGetLanguage 0 0 0", NoChange, ""},
    };
    const std::string untouched = OutValues{}.all();
    for (const ServiceRow& row : rows) {
        SCOPED_TRACE(row.service);
        OutValues withoutEffect;
        EXPECT_EQ(row.call(nullptr, withoutEffect), 0);
        EXPECT_EQ(withoutEffect.all(), untouched);

        TestHost host;
        host.setTimeInfo(TimeRecord(kVstTransportPlaying | kVstTransportRecording));
        // A stereo effect of ID 6248 with one parameter, as its entry declares it.
        auto* runtime = new TRunel;
        runtime->ChannelCount = 2;
        runtime->UniqueID = 6248;
        CVeST* effect = HostVeST(host, runtime, 1);
        ASSERT_NE(effect, nullptr);
        host.clearRequests();
        OutValues out;
        EXPECT_EQ(row.call(effect, out), row.answer);
        EXPECT_EQ(Asked(host), row.asked);
        EXPECT_EQ(row.shows(*effect, out), row.expected);
    }
}

namespace {

// The state of a draw context that the bridge's setters change.
std::string StateOf(const RecordingContext& context) {
    return "mode " + std::to_string(context.getDrawMode()) + " font " +
           RecordingContext::Color(context.getFontColor()) + " fill " +
           RecordingContext::Color(context.getFillColor()) + " frame " +
           RecordingContext::Color(context.getFrameColor()) + " pen " +
           Number(context.getPenPosition().x) + "," + Number(context.getPenPosition().y) + " " +
           context.getFontName() + " " + Number(context.getFontSize()) + " style " +
           std::to_string(context.getFontStyle());
}

std::string Drawn(const RecordingContext& context, const OutValues&) {
    std::string text;
    for (const std::string& call : context.calls) {
        text += (text.empty() ? "" : "; ") + call;
    }
    return text;
}

struct DrawRow {
    const char* function;
    std::function<double(CVeST*, OutValues&)> call;
    double answer;  // in a paint
    std::function<std::string(const RecordingContext&, const OutValues&)> shows;
    const char* expected;
};

// Colour arguments keep only their low byte: 0x10A is 10.
constexpr int kRed = 0x10A;

// An effect whose paint a test stands in for with a recording context.
struct BridgeContract : ::testing::Test {
    TestHost host;
    CVeST* effect = HostVeST(host, new TRunel);
    const std::string untouched = OutValues{}.all();
};

}  // namespace

TEST_F(BridgeContract, DrawingFunctionsDrawOnlyInAPaint) {
    const auto fontColor = [](const RecordingContext& c, const OutValues&) {
        return RecordingContext::Color(c.getFontColor());
    };
    const auto nothing = [](const RecordingContext& c, const OutValues&) { return Drawn(c, {}); };
    const DrawRow rows[] = {
        {"VeSTSetDrawMode", [](CVeST* e, OutValues&) { return VeSTSetDrawMode(e, 3); }, 1,
         [](const RecordingContext& c, const OutValues&) {
             return std::to_string(c.getDrawMode());
         },
         "3"},
        {"VeSTSetFontColor",
         [](CVeST* e, OutValues&) { return VeSTSetFontColor(e, kRed, 20, 30, 40); }, 1, fontColor,
         "10,20,30,40"},
        {"VeSTSetFillColor",
         [](CVeST* e, OutValues&) { return VeSTSetFillColor(e, kRed, 20, 30, 40); }, 1,
         [](const RecordingContext& c, const OutValues&) {
             return RecordingContext::Color(c.getFillColor());
         },
         "10,20,30,40"},
        {"VeSTSetFrameColor",
         [](CVeST* e, OutValues&) { return VeSTSetFrameColor(e, kRed, 20, 30, 40); }, 1,
         [](const RecordingContext& c, const OutValues&) {
             return RecordingContext::Color(c.getFrameColor());
         },
         "10,20,30,40"},
        {"VeSTGetStringWidth", [](CVeST* e, OutValues&) { return VeSTGetStringWidth(e, "abc"); },
         21, nothing, ""},
        {"VeSTGetFontSize", [](CVeST* e, OutValues&) { return VeSTGetFontSize(e); }, 12, nothing,
         ""},
        {"VeSTMoveTo", [](CVeST* e, OutValues&) { return VeSTMoveTo(e, 5, 6); }, 1,
         [](const RecordingContext& c, const OutValues&) {
             return Number(c.getPenPosition().x) + "," + Number(c.getPenPosition().y);
         },
         "5,6"},
        {"VeSTLineTo", [](CVeST* e, OutValues&) { return VeSTLineTo(e, 7, 8); }, 1, Drawn,
         "line (0,0)-(7,8) 255,255,255,255 mode 0"},
        {"VeSTDrawArc", [](CVeST* e, OutValues&) { return VeSTDrawArc(e, 1, 2, 3, 4, 10, 20, 1); },
         1, Drawn, "arc (1,2)-(3,4) 10 20 style 1"},
        {"VeSTDrawRect", [](CVeST* e, OutValues&) { return VeSTDrawRect(e, 1, 2, 3, 4, 1); }, 1,
         Drawn, "rect (1,2)-(3,4) style 1 fill 0,0,0,255 mode 0"},
        {"VeSTDrawEllipse", [](CVeST* e, OutValues&) { return VeSTDrawEllipse(e, 1, 2, 3, 4, 2); },
         1, Drawn, "ellipse (1,2)-(3,4) style 2"},
        {"VeSTDrawStringInRect",
         [](CVeST* e, OutValues&) { return VeSTDrawStringInRect(e, "hi", 1, 2, 30, 40, 1, 1); }, 1,
         Drawn, "text 'hi' (1,2)-(30,40) align 1 font Arial 12 style 0 color 255,255,255,255"},
        {"VeSTDrawStringAtPoint",
         [](CVeST* e, OutValues&) { return VeSTDrawStringAtPoint(e, "hi", 5, 6, 1); }, 1, Drawn,
         "text 'hi' at (5,6)"},
        {"VeSTDrawStringAligned",
         [](CVeST* e, OutValues&) { return VeSTDrawStringAligned(e, "hi", 1, 2, 30, 40, 2, 0); }, 1,
         Drawn, "text 'hi' (1,2)-(30,40) align 2 font Arial 12 style 0 color 255,255,255,255"},
        {"VeSTDrawPoint",
         [](CVeST* e, OutValues&) { return VeSTDrawPoint(e, 5, 6, kRed, 20, 30, 40); }, 1, Drawn,
         "point (5,6) 10,20,30,40"},
        {"VeSTGetPoint",
         [](CVeST* e, OutValues& out) {
             return VeSTGetPoint(e, 5, 6, &out.red, &out.green, &out.blue, &out.alpha);
         },
         1, [](const RecordingContext&, const OutValues& out) { return out.rgba(); }, "1,2,3,4"},
        {"VeSTSelectFont",
         [](CVeST* e, OutValues&) { return VeSTSelectFont(e, "Courier New", 11, 1); }, 1,
         [](const RecordingContext& c, const OutValues&) {
             return c.getFontName() + " " + Number(c.getFontSize()) + " style " +
                    std::to_string(c.getFontStyle());
         },
         "Courier New 11 style 1"},
    };
    ASSERT_NE(effect, nullptr);
    for (const DrawRow& row : rows) {
        SCOPED_TRACE(row.function);
        RecordingContext context;
        const std::string fresh = StateOf(context);
        for (CVeST* withoutPaint : {static_cast<CVeST*>(nullptr), effect}) {
            OutValues out;
            EXPECT_EQ(row.call(withoutPaint, out), 0);
            EXPECT_EQ(out.all(), untouched);
        }
        EXPECT_TRUE(context.calls.empty());
        EXPECT_EQ(StateOf(context), fresh);

        CVeSTProbe::SetPaintContext(*effect, &context);
        OutValues out;
        EXPECT_EQ(row.call(effect, out), row.answer);
        CVeSTProbe::SetPaintContext(*effect, nullptr);
        EXPECT_EQ(row.shows(context, out), row.expected);
    }
}

namespace {

struct ImageRow {
    const char* function;
    std::function<double(VeSTBitmap*, CVeST*, OutValues&)> call;
    double empty;   // with a handle that holds no bitmap, in a paint
    double loaded;  // with one that holds resource 1 (99 x 99), in a paint
    // What the loaded handle and the paint show after the call.
    std::function<std::string(VeSTBitmap*, const RecordingContext&, const OutValues&)> shows;
    const char* expected;
    bool draws;  // answers 0 outside a paint
};

std::string Size(VeSTBitmap* handle, const RecordingContext&, const OutValues&) {
    return Number(VeSTBitmapWidth(handle)) + "x" + Number(VeSTBitmapHeight(handle));
}

std::string Painted(VeSTBitmap*, const RecordingContext& context, const OutValues&) {
    return Drawn(context, {});
}

const std::string& ImageFile() {
    static const std::string path = ModulePath("image-file-fallback.png");
    return path;
}

}  // namespace

TEST_F(BridgeContract, ImageFunctionsNeedAHandleWithABitmap) {
    const ImageRow rows[] = {
        {"VeSTBitmapNew",
         [](VeSTBitmap*, CVeST*, OutValues&) {
             VeSTBitmap* made = VeSTBitmapNew();
             const bool empty = made && !made->bitmap;
             VeSTBitmapFree(made);
             return empty ? 1 : 0;
         },
         1, 1, Size, "99x99", false},
        {"VeSTBitmapFree", [](VeSTBitmap* h, CVeST*, OutValues&) { return VeSTBitmapFree(h); }, 1,
         1, nullptr, "", false},
        {"VeSTBitmapLoadFile",
         [](VeSTBitmap* h, CVeST*, OutValues&) {
             return VeSTBitmapLoadFile(h, ImageFile().c_str());
         },
         1, 1, Size, "99x99", false},
        {"VeSTBitmapLoadFile, no such file",
         [](VeSTBitmap* h, CVeST*, OutValues&) {
             return VeSTBitmapLoadFile(h, (ImageFile() + ".missing").c_str());
         },
         0, 0, Size, "0x0", false},
        {"VeSTBitmapLoadResourceName",
         [](VeSTBitmap* h, CVeST*, OutValues&) { return VeSTBitmapLoadResourceName(h, "#3"); }, 1,
         1, Size, "50x50", false},
        {"VeSTBitmapLoadResourceName, no such resource",
         [](VeSTBitmap* h, CVeST*, OutValues&) { return VeSTBitmapLoadResourceName(h, "logo"); }, 0,
         0, Size, "0x0", false},
        {"VeSTBitmapLoadResourceId",
         [](VeSTBitmap* h, CVeST*, OutValues&) { return VeSTBitmapLoadResourceId(h, 3); }, 1, 1,
         Size, "50x50", false},
        {"VeSTBitmapLoadResourceId, no such resource",
         [](VeSTBitmap* h, CVeST*, OutValues&) { return VeSTBitmapLoadResourceId(h, 99); }, 0, 0,
         Size, "0x0", false},
        {"VeSTBitmapWidth", [](VeSTBitmap* h, CVeST*, OutValues&) { return VeSTBitmapWidth(h); }, 0,
         99, Size, "99x99", false},
        {"VeSTBitmapHeight", [](VeSTBitmap* h, CVeST*, OutValues&) { return VeSTBitmapHeight(h); },
         0, 99, Size, "99x99", false},
        {"VeSTBitmapGetTransparentColor",
         [](VeSTBitmap* h, CVeST*, OutValues& out) {
             return VeSTBitmapGetTransparentColor(h, &out.red, &out.green, &out.blue, &out.alpha);
         },
         0, 1,
         [](VeSTBitmap*, const RecordingContext&, const OutValues& out) { return out.rgba(); },
         "0,0,0,0", false},
        {"VeSTBitmapSetTransparentColor",
         [](VeSTBitmap* h, CVeST*, OutValues&) {
             return VeSTBitmapSetTransparentColor(h, kRed, 20, 30, 40);
         },
         0, 1,
         [](VeSTBitmap* h, const RecordingContext&, const OutValues&) {
             return RecordingContext::Color(h->bitmap->getTransparentColor());
         },
         "10,20,30,40", false},
        {"VeSTBitmapGetNoAlpha",
         [](VeSTBitmap* h, CVeST*, OutValues&) { return VeSTBitmapGetNoAlpha(h); }, 0, 0, Size,
         "99x99", false},
        {"VeSTBitmapSetNoAlpha",
         [](VeSTBitmap* h, CVeST*, OutValues&) { return VeSTBitmapSetNoAlpha(h, 5); }, 0, 1,
         [](VeSTBitmap* h, const RecordingContext&, const OutValues&) {
             return std::to_string(VeSTBitmapGetNoAlpha(h));
         },
         "1", false},
        {"VeSTBitmapDraw",
         [](VeSTBitmap* h, CVeST* e, OutValues&) {
             return VeSTBitmapDraw(h, e, 10, 20, 60, 70, 5, 6);
         },
         0, 1, Painted, "bitmap 99x99 (10,20)-(60,70) from 5,6 alpha 255", true},
        {"VeSTBitmapDrawAlphaBlend",
         [](VeSTBitmap* h, CVeST* e, OutValues&) {
             return VeSTBitmapDrawAlphaBlend(h, e, 10, 20, 60, 70, 5, 6, 128);
         },
         0, 1, Painted, "bitmap 99x99 (10,20)-(60,70) from 5,6 alpha 128", true},
        {"VeSTBitmapDrawTransparent",
         [](VeSTBitmap* h, CVeST* e, OutValues&) {
             return VeSTBitmapDrawTransparent(h, e, 10, 20, 60, 70, 5, 6);
         },
         0, 1, Painted, "bitmap 99x99 (10,20)-(60,70) from 5,6 alpha 255", true},
    };
    ASSERT_NE(effect, nullptr);
    for (const ImageRow& row : rows) {
        SCOPED_TRACE(row.function);
        const std::string function = row.function;
        const bool frees = function == "VeSTBitmapFree";
        RecordingContext context;
        CVeSTProbe::SetPaintContext(*effect, &context);
        OutValues out;
        EXPECT_EQ(row.call(nullptr, effect, out), function == "VeSTBitmapNew" ? 1 : 0);
        EXPECT_EQ(out.all(), untouched);
        VeSTBitmap* empty = VeSTBitmapNew();
        EXPECT_EQ(row.call(empty, effect, out), row.empty);
        EXPECT_EQ(out.all(), untouched);
        EXPECT_TRUE(context.calls.empty());

        VeSTBitmap* loaded = VeSTBitmapNew();
        ASSERT_EQ(VeSTBitmapLoadResourceId(loaded, 1), 1);
        CVeSTProbe::SetPaintContext(*effect, nullptr);
        if (row.draws) {
            EXPECT_EQ(row.call(loaded, nullptr, out), 0);
            EXPECT_EQ(row.call(loaded, effect, out), 0);
            EXPECT_TRUE(context.calls.empty());
        }
        CVeSTProbe::SetPaintContext(*effect, &context);
        EXPECT_EQ(row.call(loaded, effect, out), row.loaded);
        CVeSTProbe::SetPaintContext(*effect, nullptr);
        if (frees) {
            empty = loaded = nullptr;  // the row released them
            continue;
        }
        EXPECT_EQ(row.shows(loaded, context, out), row.expected);
        VeSTBitmapFree(empty);
        VeSTBitmapFree(loaded);
    }
}

namespace {

// A runtime that counts the paints that reach its gfx section; they may come
// on the plug-in's own thread.
class PaintCountingRuntime : public TRunel {
public:
    void DoGfx(double, double) override { ++paints; }
    std::atomic<int> paints{0};
};

// The editor's states, from none at all to open in a window.
enum class EditorState { kNoEffect, kNoEditor, kClosed, kOpen };

struct EditorRow {
    const char* service;
    std::function<double(CVeST*, OutValues&)> call;
    double answers[4];  // in each EditorState
};

// Pumps the window's events until the gfx section has run more often than
// before, or the time is up; the last count.
int PaintsAfter(const PaintCountingRuntime& runtime, int before, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (runtime.paints <= before && std::chrono::steady_clock::now() < end) {
        mv::host::PumpEvents(10);
    }
    return runtime.paints;
}

}  // namespace

TEST(EditorServiceContract, EachServiceAnswersInEachStateOfTheEditor) {
    mv::host::HostWindow window(0, 0, 400, 400);
    if (!window.ok()) {
        GTEST_SKIP() << "no window system";
    }
    const EditorRow rows[] = {
        {"VeSTCreateEditor",
         [](CVeST* e, OutValues&) { return VeSTCreateEditor(e, 300, 200); },
         {0, 1, 0, 0}},
        {"VeSTGetEditorSize",
         [](CVeST* e, OutValues& out) { return VeSTGetEditorSize(e, &out.width, &out.height); },
         {0, 0, 1, 1}},
        {"VeSTRedraw", [](CVeST* e, OutValues&) { return VeSTRedraw(e); }, {0, 0, 0, 1}},
    };
    for (const EditorRow& row : rows) {
        for (EditorState state : {EditorState::kNoEffect, EditorState::kNoEditor,
                                  EditorState::kClosed, EditorState::kOpen}) {
            const int column = static_cast<int>(state);
            SCOPED_TRACE(std::string(row.service) + " in state " + std::to_string(column));
            TestHost host;
            auto* runtime = new PaintCountingRuntime;
            TVeSTCallbacks table = RuntimeCallbacks();
            if (state == EditorState::kNoEditor) {
                table.create = nullptr;  // the entry that makes the editor
            }
            CVeST* effect = HostVeST(host, runtime, 0, table);
            ASSERT_NE(effect, nullptr);
            runtime->HostEffect = effect;
            int paints = 0;
            if (state == EditorState::kOpen) {
                ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, window.handle()), 1);
                // The window's first paints, then a quiet spell without any.
                while (PaintsAfter(*runtime, paints, 300) > paints) {
                    paints = runtime->paints;
                }
            }
            OutValues out;
            const double answer = row.call(state == EditorState::kNoEffect ? nullptr : effect, out);
            EXPECT_EQ(answer, row.answers[column]);
            const std::string service = row.service;
            const bool sized = service == "VeSTGetEditorSize" && answer == 1;
            EXPECT_EQ(std::to_string(out.width) + "x" + std::to_string(out.height),
                      sized ? "400x400" : "-1x-1");
            if (service == "VeSTCreateEditor" && answer) {
                std::int32_t width = 0, height = 0;
                EXPECT_EQ(VeSTGetEditorSize(effect, &width, &height), 1);
                EXPECT_EQ(std::to_string(width) + "x" + std::to_string(height), "300x200");
            }
            if (service == "VeSTRedraw") {
                // A repaint follows a request; without one the window stays as it is.
                EXPECT_EQ(PaintsAfter(*runtime, paints, answer ? 5000 : 300) > paints, answer == 1);
            }
            if (state == EditorState::kOpen) {
                host.dispatch(effEditClose);
            }
        }
    }
}
