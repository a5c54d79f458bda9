// Allocation failure injected into every request a host makes: operator new
// of this executable fails from a chosen allocation on. No exception may
// reach the host, every request gets its neutral answer, and the instance is
// left as it was or as the request would have left it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "plugin/instance.h"
#include "shell/render_request.h"
#include "unit_host.h"

namespace {

// Allocations left before operator new fails; negative: it never fails.
// Once at 0 it stays there, so every later allocation fails as well.
long allocationsLeft = -1;
long failedAllocations = 0;

// Not inlined into the deletes, where the compiler would take the matching
// free for a mismatch.
[[gnu::noinline]] void Release(void* memory) noexcept {
    std::free(memory);
}

}  // namespace

void* operator new(std::size_t size) {
    if (allocationsLeft == 0) {
        ++failedAllocations;
        throw std::bad_alloc();
    }
    if (allocationsLeft > 0) {
        --allocationsLeft;
    }
    if (void* memory = std::malloc(size ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* memory) noexcept {
    Release(memory);
}
void operator delete[](void* memory) noexcept {
    Release(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    Release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    Release(memory);
}

namespace {

// Runs an operation with allocation n failing, for n = 0, 1, ... until it
// runs through without reaching the failure; then(failed) checks each run.
// The operation itself must allocate nothing but what the plug-in does.
void WithEachAllocationFailing(const std::function<void()>& operation,
                               const std::function<void(bool failed)>& then) {
    for (long n = 0;; ++n) {
        failedAllocations = 0;
        allocationsLeft = n;
        operation();
        allocationsLeft = -1;
        bool failed = failedAllocations > 0;
        then(failed);
        if (!failed) {
            return;
        }
    }
}

std::vector<float> Chunk(float first) {
    std::vector<float> chunk{-1000.0f};
    for (int n = 0; n < 64; ++n) {
        chunk.push_back(first + static_cast<float>(n));
    }
    return chunk;
}

// The host logs nothing, so that its answers allocate nothing.
TestHost& QuietHost(TestHost& host) {
    host.setLogging(false);
    return host;
}

class Instance {
public:
    Instance() : effect(QuietHost(host).instantiate(CreatePluginInstance)) {}

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    VstIntPtr load(std::vector<float>& chunk) {
        return dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size() * 4), chunk.data());
    }
    // The saved values, or none when the save failed.
    std::vector<float> save() {
        void* data = nullptr;
        auto size = static_cast<std::size_t>(dispatch(effGetChunk, 0, 0, &data));
        const auto* values = static_cast<const float*>(data);
        return size ? std::vector<float>(values, values + size / 4) : std::vector<float>{};
    }
    // Whether a block passes through unchanged.
    bool passesAudio() {
        float* inputs[2] = {left, right};
        float* outputs[2] = {outLeft, outRight};
        effect->processReplacing(effect, inputs, outputs, 3);
        return std::memcmp(left, outLeft, sizeof left) == 0 &&
               std::memcmp(right, outRight, sizeof right) == 0;
    }

    TestHost host;
    AEffect* effect;
    float left[3] = {0.5f, -0.25f, 1.0f};
    float right[3] = {0.0f, 0.75f, -1.0f};
    float outLeft[3] = {};
    float outRight[3] = {};
};

TEST(AllocationFailure, AnInstanceThatCannotBeBuiltIsNullAndLeavesNothing) {
    TestHost host;
    QuietHost(host);
    AEffect* built = nullptr;
    WithEachAllocationFailing([&] { built = host.instantiate(CreatePluginInstance); },
                              [&](bool failed) {
                                  if (failed) {
                                      EXPECT_EQ(built, nullptr);
                                  }
                                  host.close();
                              });
}

TEST(AllocationFailure, AFailedLoadLeavesThePreviousState) {
    std::vector<float> earlier = Chunk(500.0f), loaded = Chunk(100.0f);
    // The first load of an instance runs its init section; later ones do not.
    for (bool firstLoad : {true, false}) {
        for (long n = 0;; ++n) {
            Instance instance;
            instance.dispatch(effOpen);
            if (!firstLoad) {
                instance.load(earlier);
            }
            const std::vector<float> previous = instance.save();
            failedAllocations = 0;
            allocationsLeft = n;
            VstIntPtr answer = instance.load(loaded);
            allocationsLeft = -1;
            const std::vector<float> after = instance.save();
            EXPECT_TRUE(answer == 0 ? after == previous : after == loaded)
                << "answer " << answer << " with allocation " << n << " failing";
            EXPECT_TRUE(instance.passesAudio());
            if (failedAllocations == 0) {
                break;
            }
        }
    }
}

// Every request with its arguments, on an opened, resumed instance.
struct Request {
    const char* name;
    std::function<VstIntPtr(Instance&)> send;
};

// Requests whose arguments are made beforehand, so that sending one
// allocates nothing of the test's own.
std::vector<Request> Requests() {
    auto chunk = std::make_shared<std::vector<float>>(Chunk(7.0f));
    auto name = std::make_shared<std::string>(200, 'n');
    auto text = std::make_shared<std::vector<char>>(256);
    auto canDo = std::make_shared<std::string>("receiveVstMidiEvent");
    auto pixels = std::make_shared<std::vector<unsigned char>>(400 * 400 * 4);
    auto paint = std::make_shared<RenderEditorRequest>(
        RenderRequestInto(pixels->data(), pixels->size(), 400, 400));
    return {
        {"open", [](Instance& i) { return i.dispatch(effOpen); }},
        {"resume", [](Instance& i) { return i.dispatch(effMainsChanged, 0, 1); }},
        {"save",
         [](Instance& i) {
             void* data = nullptr;
             return i.dispatch(effGetChunk, 0, 0, &data);
         }},
        {"load", [chunk](Instance& i) { return i.load(*chunk); }},
        {"program name",
         [name](Instance& i) { return i.dispatch(effSetProgramName, 0, 0, name->data()); }},
        {"effect name",
         [text](Instance& i) { return i.dispatch(effGetEffectName, 0, 0, text->data()); }},
        {"can do", [canDo](Instance& i) { return i.dispatch(effCanDo, 0, 0, canDo->data()); }},
        {"editor idle", [](Instance& i) { return i.dispatch(effEditIdle); }},
        {"window-less paint",
         [pixels, paint](Instance& i) {
             return i.dispatch(effVendorSpecific, kRenderEditorRequest, 0, paint.get());
         }},
        {"audio", [](Instance& i) { return static_cast<VstIntPtr>(i.passesAudio()); }},
    };
}

TEST(AllocationFailure, EveryRequestGetsTheNeutralAnswerAndTheInstanceWorksOn) {
    for (const Request& request : Requests()) {
        Instance instance;
        ASSERT_NE(instance.effect, nullptr);
        instance.dispatch(effOpen);
        instance.dispatch(effMainsChanged, 0, 1);
        const VstIntPtr expected = request.send(instance);
        VstIntPtr answer = 0;
        WithEachAllocationFailing([&] { answer = request.send(instance); },
                                  [&](bool failed) {
                                      if (failed) {
                                          EXPECT_TRUE(answer == 0 || answer == expected)
                                              << request.name << " answered " << answer;
                                      }
                                      EXPECT_EQ(instance.save().size(), 65u) << request.name;
                                      EXPECT_TRUE(instance.passesAudio()) << request.name;
                                      EXPECT_EQ(request.send(instance), expected) << request.name;
                                  });
    }
}

}  // namespace
