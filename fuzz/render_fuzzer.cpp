// Sends one instance, after a block of audio, a render request whose record
// is built from the input (its size, the picture's size, the row stride and
// the buffer's size), with a buffer exactly as long as the record says. The
// plug-in must paint exactly the requests that fit, write nothing outside
// the picture's rows, leave a refused buffer untouched, and paint opaque.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "broken_property.h"
#include "fuzz_host.h"
#include "fuzz_input.h"
#include "kept_images.h"
#include "shell/render_request.h"

namespace {

constexpr std::uint64_t kLargestBuffer = 1u << 20;  // room for rows of up to 2600 bytes
constexpr unsigned char kUntouched = 0xA5;
constexpr int kEditorSize = 400;

void ProcessABlock(AEffect* effect, FuzzInput& input) {
    float left[64], right[64];
    input.copyOut(left, sizeof left);
    input.copyOut(right, sizeof right);
    float* channels[2] = {left, right};
    effect->processReplacing(effect, channels, channels, 64);
}

bool Fits(const RenderEditorRequest& request) {
    if (request.recordSize < sizeof(RenderEditorRequest) || request.width != kEditorSize ||
        request.height != kEditorSize || request.stride < kEditorSize * 4) {
        return false;
    }
    return request.bufferSize >=
           std::uint64_t(request.stride) * (kEditorSize - 1) + kEditorSize * 4;
}

// The host's picture buffer of the size the record gives: the tail of one
// buffer kept for the process, so that an input costs no allocation of up
// to a megabyte. What lies before it is poisoned, and what lies after it is
// the allocation's own guard, so AddressSanitizer stops a write outside the
// buffer at once, as it would with a buffer of its own.
class HostBuffer {
public:
    explicit HostBuffer(std::size_t size) : begin(kept.data() + kept.size() - size), length(size) {
        ASAN_POISON_MEMORY_REGION(kept.data(), kept.size() - size);
        std::memset(begin, kUntouched, size);
    }
    ~HostBuffer() { ASAN_UNPOISON_MEMORY_REGION(kept.data(), kept.size()); }
    HostBuffer(const HostBuffer&) = delete;
    HostBuffer& operator=(const HostBuffer&) = delete;

    unsigned char* data() { return begin; }
    const unsigned char* data() const { return begin; }
    std::size_t size() const { return length; }

private:
    static inline std::vector<unsigned char> kept = std::vector<unsigned char>(kLargestBuffer);
    unsigned char* begin;
    std::size_t length;
};

// Compared with memcmp, which is not traced for coverage: a traced loop
// over every byte would cost more than the paint.
bool Untouched(const unsigned char* from, const unsigned char* to) {
    static const std::vector<unsigned char> untouched(kLargestBuffer, kUntouched);
    return from == to ||
           std::memcmp(from, untouched.data(), static_cast<std::size_t>(to - from)) == 0;
}

// Nothing written between the rows or after the last; the first, middle
// and last rows opaque.
void CheckPicture(const RenderEditorRequest& request, const HostBuffer& buffer) {
    const auto stride = static_cast<std::size_t>(request.stride);
    const unsigned char* end = buffer.data() + buffer.size();
    for (std::size_t y = 0; y < kEditorSize; ++y) {
        const unsigned char* row = buffer.data() + y * stride;
        const unsigned char* gapEnd = y + 1 < kEditorSize ? row + stride : end;
        Check(Untouched(row + kEditorSize * 4, gapEnd), "nothing is written outside the picture");
    }
    for (std::size_t y :
         {std::size_t{0}, std::size_t{kEditorSize / 2}, std::size_t{kEditorSize - 1}}) {
        const unsigned char* row = buffer.data() + y * stride;
        for (std::size_t alpha = 3; alpha < kEditorSize * 4; alpha += 4) {
            Check(row[alpha] == 255, "the picture is opaque");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    KeepEditorImages();
    FuzzInput input(data, size);
    RenderEditorRequest request{};
    request.recordSize = input.take<std::uint32_t>();
    request.width = input.take<VstInt32>();
    request.height = input.take<VstInt32>();
    request.stride = input.take<VstInt32>();
    request.bufferSize = std::min(input.take<std::uint64_t>(), kLargestBuffer);
    HostBuffer buffer(request.bufferSize);
    request.pixels = buffer.size() ? buffer.data() : nullptr;

    mv::host::TestHost host;
    AEffect* effect = StartInstance(host);
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0);
    ProcessABlock(effect, input);
    VstIntPtr answer =
        effect->dispatcher(effect, effVendorSpecific, kRenderEditorRequest, 0, &request, 0);
    host.close();

    bool fits = Fits(request) && request.pixels;
    Check(answer == (fits ? 1 : 0), "exactly the requests that fit are painted");
    if (fits) {
        CheckPicture(request, buffer);
    } else {
        Check(Untouched(buffer.data(), buffer.data() + buffer.size()),
              "a refused request writes nothing");
    }
    return 0;
}
