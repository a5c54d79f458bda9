// mvhost: loads a VST 2.4 plug-in file through its exported entry, starts it
// the way a real host does and prints what a host sees of it.
//
//   mvhost PLUGIN_FILE [--render PICTURE.png [--seconds N]]
//
// With --render it runs N seconds (default 4) of a musical test signal through
// the plug-in, painting its editor about 30 times a second as a host's idle
// would, and writes the last picture to a PNG file.

#include <cstdio>
#include <cstring>
#include <string>

#include <stb_image_write.h>

#include <cstdlib>
#include <vector>

#include "tools/host/plugin_binary.h"
#include "tools/host/test_host.h"
#include "tools/host/test_signal.h"

namespace {

using mv::host::PluginBinary;
using mv::host::TestHost;

constexpr int kMaxChannels = 64;

constexpr const char* kCanDoTexts[] = {"receiveVstMidiEvent", "receiveVstEvents",
                                       "sendVstMidiEvent", "sendVstEvents", "bypass", "offline",
                                       "midiProgramNames"};

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: mvhost PLUGIN_FILE [--render PICTURE.png [--seconds N]]\n"
                 "Loads a VST 2.4 plug-in through its exported entry, starts it like a host\n"
                 "and prints what the host sees of it. With --render, runs N seconds (4) of a\n"
                 "musical test signal through it and paints its editor into a PNG file.\n");
}

std::string FourChars(VstInt32 value) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '.';
    }
    return text;
}

void Describe(TestHost& host, const char* entryName) {
    AEffect* const effect = host.effect();
    const mv::host::StartView start = host.startLikeARealHost(44100.0f, 512);

    std::printf("entry: %s\n", entryName);
    std::printf("magic: 0x%08X '%s'\n", static_cast<unsigned>(effect->magic),
                FourChars(effect->magic).c_str());
    std::printf("effect name: \"%s\"\n", start.effectName.c_str());
    std::printf("vendor: \"%s\"\n", start.vendor.c_str());
    std::printf("product: \"%s\"\n", start.product.c_str());
    std::printf("vendor version: %ld\n", static_cast<long>(host.dispatch(effGetVendorVersion)));
    std::printf("VST version: %ld\n", static_cast<long>(host.dispatch(effGetVstVersion)));
    std::printf("unique ID: %d (0x%08X)\n", effect->uniqueID, static_cast<unsigned>(effect->uniqueID));
    std::printf("plug-in version: %d\n", effect->version);
    std::printf("programs: %d\n", effect->numPrograms);
    std::printf("parameters: %d\n", effect->numParams);
    std::printf("inputs: %d\n", effect->numInputs);
    std::printf("outputs: %d\n", effect->numOutputs);
    std::printf("initial delay: %d\n", effect->initialDelay);
    std::printf("flags: %d (0x%X) %s\n", effect->flags, static_cast<unsigned>(effect->flags),
                mv::host::EffectFlagNames(effect->flags).c_str());
    std::printf("category: %ld\n", static_cast<long>(start.category));

    ERect* rect = nullptr;
    const VstIntPtr rectAnswer = host.dispatch(effEditGetRect, 0, 0, &rect);
    if (rect != nullptr)
        std::printf("editor size: %d x %d (answer %ld, top %d, left %d, bottom %d, right %d)\n",
                    rect->right - rect->left, rect->bottom - rect->top,
                    static_cast<long>(rectAnswer), rect->top, rect->left, rect->bottom,
                    rect->right);
    else
        std::printf("editor size: none (answer %ld)\n", static_cast<long>(rectAnswer));

    const mv::host::TextAnswer program = host.dispatchText(effGetProgramName);
    std::printf("program: %ld \"%s\"\n", static_cast<long>(host.dispatch(effGetProgram)),
                program.text.c_str());
    for (const char* text : kCanDoTexts)
        std::printf("canDo \"%s\": %ld\n", text,
                    static_cast<long>(host.dispatch(effCanDo, 0, 0, const_cast<char*>(text))));
    std::printf("tail size: %ld\n", static_cast<long>(host.dispatch(effGetTailSize)));

    void* chunk = nullptr;
    const VstIntPtr chunkBytes = host.dispatch(effGetChunk, 0, 0, &chunk);
    std::printf("chunk size: %ld\n", static_cast<long>(chunkBytes));
    if (chunk != nullptr && chunkBytes >= 4) {
        const auto* bytes = static_cast<const unsigned char*>(chunk);
        std::printf("chunk starts: %02X %02X %02X %02X\n", bytes[0], bytes[1], bytes[2],
                    bytes[3]);
    }

    // One block of silence, as a host runs audio before it saves or closes.
    if (effect->numInputs >= 0 && effect->numInputs <= kMaxChannels && effect->numOutputs >= 0 &&
        effect->numOutputs <= kMaxChannels) {
        mv::host::ChannelBuffers<float> in(effect->numInputs, 512), out(effect->numOutputs, 512);
        host.processFloat(in.data(), out.data(), 512);
    } else {
        std::printf("audio: not run, channel counts out of range\n");
    }

    host.suspend();
    std::printf("host requests:");
    for (const mv::host::HostRequest& request : host.requests()) {
        std::printf(" %s", mv::host::HostOpcodeName(request.opcode).c_str());
        if (request.opcode == audioMasterGetTime)
            std::printf("(filter %ld)", static_cast<long>(request.value));
        else if (request.opcode == audioMasterCanDo)
            std::printf("(\"%s\")", request.text.c_str());
        else if (request.value != 0)
            std::printf("(value %ld)", static_cast<long>(request.value));
    }
    std::printf("\n");
}

}  // namespace

// Runs the test signal through the plug-in and paints a frame every 1/30 s
// of audio; writes the last one.
int Render(TestHost& host, const char* pictureFile, double seconds) {
    constexpr int kBlock = 512;
    const double sampleRate = host.sampleRate();
    mv::host::MusicalSignal signal(sampleRate);
    mv::host::ChannelBuffers<float> in(2, kBlock), out(2, kBlock);
    std::vector<unsigned char> picture;
    double sinceFrame = 0;
    for (double played = 0; played < seconds; played += kBlock / sampleRate) {
        for (int i = 0; i < kBlock; ++i) signal.next(in.channel(0)[i], in.channel(1)[i]);
        host.processFloat(in.data(), out.data(), kBlock);
        sinceFrame += kBlock / sampleRate;
        if (sinceFrame >= 1.0 / 30) {
            picture = host.renderEditor();
            sinceFrame = 0;
        }
    }
    if (picture.empty()) picture = host.renderEditor();
    if (picture.empty()) {
        std::fprintf(stderr, "mvhost: the plug-in painted no picture\n");
        return 1;
    }
    if (!stbi_write_png(pictureFile, 400, 400, 4, picture.data(), 400 * 4)) {
        std::fprintf(stderr, "mvhost: cannot write %s\n", pictureFile);
        return 1;
    }
    std::printf("picture: %s\n", pictureFile);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        PrintUsage(stdout);
        return 0;
    }
    const char* pictureFile = nullptr;
    double seconds = 4;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--render") == 0) {
            pictureFile = argv[i + 1];
        } else if (std::strcmp(argv[i], "--seconds") == 0) {
            seconds = std::atof(argv[i + 1]);
        } else {
            PrintUsage(stderr);
            return 2;
        }
    }
    if (argc < 2 || argc % 2 != 0 || !(seconds >= 0)) {
        PrintUsage(stderr);
        return 2;
    }

    PluginBinary binary(argv[1]);
    if (!binary.loaded()) {
        std::fprintf(stderr, "mvhost: cannot load %s: %s\n", argv[1], binary.error().c_str());
        return 1;
    }
    const char* entryName = binary.firstEntryName();
    if (entryName == nullptr) {
        std::fprintf(stderr, "mvhost: %s exports none of VSTPluginMain, main, MAIN\n", argv[1]);
        return 1;
    }

    TestHost host;
    AEffect* const effect = host.instantiate(binary, entryName);
    if (effect == nullptr) {
        std::fprintf(stderr, "mvhost: %s: %s returned no effect\n", argv[1], entryName);
        return 1;
    }
    if (effect->magic != kEffectMagic) {
        std::fprintf(stderr, "mvhost: %s: the effect's magic is 0x%08X, not 'VstP'\n", argv[1],
                     static_cast<unsigned>(effect->magic));
        return 1;
    }

    std::printf("file: %s\n", argv[1]);
    Describe(host, entryName);
    int result = pictureFile ? Render(host, pictureFile, seconds) : 0;
    host.close();
    return result;
}
