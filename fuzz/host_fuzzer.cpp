// Feeds an instance what a careless host might: state chunks of any bytes,
// and opcodes with any index, value and option, with a buffer or none, in
// any order, between audio blocks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plugin/instance.h"

namespace {

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// Opcodes whose arguments carry pointers the plug-in must trust (event
// lists, speaker arrangements, window handles, our render request) and the
// one that deletes the instance.
bool TakesAHostStructure(VstInt32 opcode) {
    switch (opcode) {
        case effClose:
        case effEditOpen:
        case effProcessEvents:
        case effSetSpeakerArrangement:
        case effGetSpeakerArrangement:
        case effVendorSpecific:
        case effBeginLoadBank:
        case effBeginLoadProgram:
            return true;
        default:
            return false;
    }
}

template <typename T>
T Take(const std::uint8_t*& data, std::size_t& size) {
    T value{};
    std::size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AEffect* effect = CreatePluginInstance(Host);
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0);

    // The first part of the input as a chunk, exactly as long as it says.
    auto chunkSize = static_cast<std::size_t>(Take<std::uint16_t>(data, size));
    chunkSize = chunkSize < size ? chunkSize : size;
    std::vector<std::uint8_t> chunk(data, data + chunkSize);
    effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()),
                       chunk.empty() ? nullptr : chunk.data(), 0);
    data += chunkSize;
    size -= chunkSize;

    // The rest as requests, each followed by a short audio block.
    std::vector<float> left(16), right(16);
    float* channels[2] = {left.data(), right.data()};
    while (size > 0) {
        auto opcode = static_cast<VstInt32>(Take<std::uint8_t>(data, size));
        auto index = Take<VstInt32>(data, size);
        auto value = Take<VstIntPtr>(data, size);
        auto opt = Take<float>(data, size);
        bool withBuffer = Take<std::uint8_t>(data, size) & 1;
        if (TakesAHostStructure(opcode)) {
            continue;
        }
        std::vector<char> buffer(512, 0);
        if (opcode == effSetChunk && withBuffer) {
            value = static_cast<VstIntPtr>(static_cast<std::size_t>(value) % buffer.size());
        }
        effect->dispatcher(effect, opcode, index, value, withBuffer ? buffer.data() : nullptr, opt);
        for (int i = 0; i < 16; ++i) left[i] = right[i] = opt * static_cast<float>(i % 3);
        effect->processReplacing(effect, channels, channels, 16);
        effect->getParameter(effect, index);
        effect->setParameter(effect, index, opt);
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
    return 0;
}
