// mvhost: loads a VST 2.4 plug-in file through its exported entry and
// calls it the way a real host does.
//
//   mvhost PLUGIN [options] AUDIO_FILE...
//   mvhost PLUGIN [--render PICTURE.png | --window PICTURE.png] [--seconds N]
//
// The first runs audio files through the plug-in and tells how steep they
// get (file_mode.h). The second prints what a host sees of the plug-in and
// runs N seconds (default 4) of a musical test signal through it: --render
// paints its editor off screen about 30 times a second through our render
// request; --window does what a real host does: opens the editor in a window
// of its own, plays the signal in real time, idles the editor every 10 ms and
// handles the window system's events, then reads back what the window shows.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tools/host/exit_codes.h"
#include "tools/host/file_mode.h"
#include "tools/host/host_options.h"
#include "tools/host/output_checks.h"
#include "tools/host/plugin_binary.h"
#include "tools/host/png_writer.h"
#include "tools/host/test_host.h"
#include "tools/host/test_signal.h"
#include "tools/os/host_window.h"
#include "tools/os/terminal.h"

namespace {

using mv::host::PluginBinary;
using mv::host::TestHost;

constexpr int kMaxChannels = 64;

constexpr const char* kCanDoTexts[] = {
    "receiveVstMidiEvent", "receiveVstEvents", "sendVstMidiEvent",
    "sendVstEvents",       "bypass",           "offline",
    "midiProgramNames"};

int UsageError(const std::string& message) {
    std::fprintf(stderr, "mvhost: %s (mvhost --help tells the options)\n", message.c_str());
    return mv::host::kBadInputExit;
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
    std::printf("unique ID: %d (0x%08X)\n", effect->uniqueID,
                static_cast<unsigned>(effect->uniqueID));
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
        std::printf("chunk starts: %02X %02X %02X %02X\n", bytes[0], bytes[1], bytes[2], bytes[3]);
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

// Plays the test signal through the plug-in, resumed, in blocks of `block`
// frames; calls `afterBlock` with the audio time played so far.
template <typename AfterBlock>
void Play(TestHost& host, double seconds, int block, AfterBlock afterBlock) {
    const double sampleRate = host.sampleRate();
    mv::host::MusicalSignal signal(sampleRate);
    mv::host::ChannelBuffers<float> in(2, block), out(2, block);
    host.dispatch(effMainsChanged, 0, 1);
    long frames = 0;
    while (frames < seconds * sampleRate) {
        for (int i = 0; i < block; ++i) signal.next(in.channel(0)[i], in.channel(1)[i]);
        host.processFloat(in.data(), out.data(), block);
        frames += block;
        afterBlock(static_cast<double>(frames) / sampleRate);
    }
    host.suspend();
}

bool WritePicture(const std::string& pictureFile, int width, int height,
                  const std::vector<unsigned char>& rgba) {
    std::string error;
    if (!mv::host::WritePng(pictureFile, width, height, rgba, error)) {
        std::fprintf(stderr, "mvhost: %s: cannot write: %s\n", pictureFile.c_str(), error.c_str());
        return false;
    }
    std::printf("picture: %s (%d x %d)\n", pictureFile.c_str(), width, height);
    return true;
}

// Paints a frame off screen every 1/30 s of audio; writes the last one.
int Render(TestHost& host, const std::string& pictureFile, double seconds, int block) {
    std::vector<unsigned char> picture;
    double lastFrame = 0;
    Play(host, seconds, block, [&](double played) {
        if (played - lastFrame >= 1.0 / 30) {
            host.renderEditor(picture);
            lastFrame = played;
        }
    });
    if (picture.empty()) host.renderEditor(picture);
    if (picture.empty()) {
        std::fprintf(stderr, "mvhost: the plug-in painted no picture\n");
        return 1;
    }
    return WritePicture(pictureFile, 400, 400, picture) ? 0 : 1;
}

// Opens the editor in a window of our own and plays the signal in real time
// as an audio device would, idling the editor every 10 ms of audio with the
// window system's events handled in between; the editor asks for 30 frames
// a second of its own. Writes what the editor's window shows at the end.
int ShowInWindow(TestHost& host, const std::string& pictureFile, double seconds) {
    ERect* rect = nullptr;
    host.dispatch(effEditGetRect, 0, 0, &rect);
    if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) {
        std::fprintf(stderr, "mvhost: the plug-in gives no editor size\n");
        return 1;
    }
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    mv::host::HostWindow window(100, 100, width, height);
    if (!window.ok()) {
        std::fprintf(stderr,
                     "mvhost: --window needs a display to open a window in, and none could be "
                     "opened\n");
        return mv::host::kBadInputExit;
    }
    if (host.dispatch(effEditOpen, 0, 0, window.handle()) != 1) {
        std::fprintf(stderr, "mvhost: the plug-in did not open its editor\n");
        return 1;
    }
    const std::vector<void*> children = window.children();
    if (children.size() != 1) {
        std::fprintf(stderr, "mvhost: the editor made %zu windows in the host's, not one\n",
                     children.size());
        host.dispatch(effEditClose);
        return 1;
    }
    void* const editor = children.front();

    // 10 ms blocks, within the block size the plug-in was given.
    const int block = static_cast<int>(host.sampleRate() / 100);
    const auto start = std::chrono::steady_clock::now();
    Play(host, seconds, block, [&](double played) {
        host.dispatch(effEditIdle);
        mv::host::PumpEvents();
        std::this_thread::sleep_until(start + std::chrono::duration<double>(played));
    });
    host.dispatch(effEditIdle);
    mv::host::PumpEvents();

    const mv::host::WindowPixels shown = mv::host::CaptureWindow(editor);
    host.dispatch(effEditClose);
    mv::host::PumpEvents(20);
    if (shown.empty()) {
        std::fprintf(stderr, "mvhost: cannot read the editor's window back\n");
        return 1;
    }
    std::vector<unsigned char> rgba;
    rgba.reserve(shown.pixels.size() * 4);
    for (const std::uint32_t pixel : shown.pixels) {
        rgba.push_back(static_cast<unsigned char>(pixel >> 16));
        rgba.push_back(static_cast<unsigned char>(pixel >> 8));
        rgba.push_back(static_cast<unsigned char>(pixel));
        rgba.push_back(255);
    }
    return WritePicture(pictureFile, shown.width, shown.height, rgba) ? 0 : 1;
}

// Loads the plug-in and calls its entry; null (with the error line printed)
// when that fails.
AEffect* Instantiate(PluginBinary& binary, TestHost& host) {
    if (!binary.loaded()) {
        std::fprintf(stderr, "mvhost: cannot load %s: %s\n", binary.path().c_str(),
                     binary.error().c_str());
        return nullptr;
    }
    const char* entryName = binary.firstEntryName();
    if (entryName == nullptr) {
        std::fprintf(stderr, "mvhost: %s exports none of VSTPluginMain, main, MAIN\n",
                     binary.path().c_str());
        return nullptr;
    }
    AEffect* const effect = host.instantiate(binary, entryName);
    if (effect == nullptr) {
        std::fprintf(stderr, "mvhost: %s: %s returned no effect\n", binary.path().c_str(),
                     entryName);
        return nullptr;
    }
    if (effect->magic != kEffectMagic) {
        std::fprintf(stderr, "mvhost: %s: the effect's magic is 0x%08X, not 'VstP'\n",
                     binary.path().c_str(), static_cast<unsigned>(effect->magic));
        return nullptr;
    }
    return effect;
}

// Prints what a host sees and plays the test signal, painting the editor
// when asked.
int Demonstrate(TestHost& host, const PluginBinary& binary, const mv::host::HostOptions& options) {
    std::vector<mv::host::FileJob> noFiles;
    const std::string problem =
        mv::host::FirstPathProblem(noFiles, {options.render, options.window}, options.plugin);
    if (!problem.empty()) {
        std::fprintf(stderr, "mvhost: %s\n", problem.c_str());
        return mv::host::kBadInputExit;
    }
    std::printf("file: %s\n", options.plugin.c_str());
    Describe(host, binary.firstEntryName());
    if (!options.render.empty())
        return Render(host, options.render, options.seconds, options.analysis.block);
    if (!options.window.empty()) return ShowInWindow(host, options.window, options.seconds);
    return 0;
}

int main(int argc, char** argv) {
    mv::host::UseUtf8Console();
    const mv::host::CommandLine commandLine =
        mv::host::ParseCommandLine(mv::host::CommandLineArguments(argc, argv));
    if (!commandLine.help.empty()) {
        std::fputs(commandLine.help.c_str(), stdout);
        return 0;
    }
    if (!commandLine.error.empty()) return UsageError(commandLine.error);
    const mv::host::HostOptions& options = commandLine.options;

    PluginBinary binary(options.plugin);
    {
        TestHost host;
        if (Instantiate(binary, host) == nullptr) return mv::host::kBadInputExit;
        if (options.inputs.empty()) {
            const int result = Demonstrate(host, binary, options);
            host.close();
            return result;
        }
    }
    return mv::host::RunFiles(binary, binary.firstEntryName(), options);
}
