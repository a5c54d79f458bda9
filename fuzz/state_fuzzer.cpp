// Restores one instance from a state chunk of any bytes, exactly as long as
// the input, as a host restores a saved project, and checks what a save
// then gives back: the values after a marker (64 at most), zeros for the
// rest, and the same bytes again after a second load of that save.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "broken_property.h"
#include "fuzz_host.h"

namespace {

constexpr std::size_t kStateValues = 64;
constexpr std::size_t kSaveSize = (kStateValues + 1) * sizeof(float);

VstIntPtr Load(AEffect* effect, const std::uint8_t* data, std::size_t size) {
    return effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(size),
                              size ? const_cast<std::uint8_t*>(data) : nullptr, 0);
}

std::vector<std::uint8_t> Save(AEffect* effect) {
    void* data = nullptr;
    VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &data, 0);
    Check(size == static_cast<VstIntPtr>(kSaveSize) && data, "a save is the marker and 64 values");
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return std::vector<std::uint8_t>(bytes, bytes + kSaveSize);
}

// The value a save holds at place k (0 is the marker) after loading data.
float Expected(const std::uint8_t* data, std::size_t size, std::size_t k) {
    float first = 0;
    if (size >= sizeof first) {
        std::memcpy(&first, data, sizeof first);
    }
    float value = 0;
    if (k == 0) {
        value = -1000.0f;
    } else if (first == -1000.0f && (k + 1) * sizeof value <= size) {
        std::memcpy(&value, data + k * sizeof value, sizeof value);
    }
    return value;
}

bool SameValue(float a, float b) {
    return std::isnan(a) ? std::isnan(b) : std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mv::host::TestHost host;
    AEffect* effect = StartInstance(host);
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0);
    Check(Load(effect, data, size) == static_cast<VstIntPtr>(size), "a load takes the whole chunk");

    std::vector<std::uint8_t> saved = Save(effect);
    for (std::size_t k = 0; k <= kStateValues; ++k) {
        float value = 0;
        std::memcpy(&value, saved.data() + k * sizeof value, sizeof value);
        Check(SameValue(value, Expected(data, size, k)), "a save gives back the values loaded");
    }
    Check(Load(effect, saved.data(), saved.size()) == static_cast<VstIntPtr>(kSaveSize),
          "a save loads again");
    std::vector<std::uint8_t> again = Save(effect);
    Check(again == saved, "a saved chunk loads and saves unchanged");
    host.close();
    return 0;
}
