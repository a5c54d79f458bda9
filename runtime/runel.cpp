#include "runtime/runel.h"

#include <algorithm>
#include <cmath>

#include "platform/os/system.h"
#include "shell/editor_services.h"

TRunel::TRunel() : Clock(platform::ClockMilliseconds) {
    ResetRuntime();
}

void TRunel::ResetRuntime() {
    ClearMemory();
    ClearStrings();
    LastRedraw = 0;
}

void TRunel::DoReset() {
    ResetRuntime();
}

void TRunel::DoResume() {
    DoInit();
    DoSlider();
}

std::int32_t TRunel::DoInitOnce() {
    if (InitCount == 0) {
        DoInit();
    }
    return ++InitCount;
}

void TRunel::DoGfx(double, double) {}

namespace {

// Milliseconds from one clock reading to a later one; the difference wraps in
// 32 bits like the clock itself.
std::int32_t MillisecondsBetween(std::int32_t earlier, std::int32_t later) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(later) -
                                     static_cast<std::uint32_t>(earlier));
}

}  // namespace

void TRunel::DoIdle() {
    if (!(FrameRate > 0)) {
        return;
    }
    if (static_cast<double>(MillisecondsBetween(LastRedraw, Clock())) > 1000.0 / FrameRate) {
        VeSTRedraw(HostEffect);
        LastRedraw = Clock();
    }
}

std::int32_t TRunel::MillisecondsToNextRedraw() const {
    if (!(FrameRate > 0)) {
        return -1;
    }
    // The first whole millisecond count above the period.
    double due = std::floor(1000.0 / FrameRate) + 1 - MillisecondsBetween(LastRedraw, Clock());
    return static_cast<std::int32_t>(std::clamp(due, 0.0, 60000.0));
}

std::int32_t TRunel::GetChunk(void** data) {
    TRunelFile& stream = StateStream();
    CloseChannel(stream);
    stream.mode = TRunelFile::kWrite;
    double marker = kChunkMarker;
    StreamValue(0, marker);
    DoSerialize();
    if (stream.data.size() <= 1) {
        return 0;
    }
    *data = stream.data.data();
    return static_cast<std::int32_t>(stream.data.size() * sizeof(float));
}

std::int32_t TRunel::SetChunk(const void* data, std::int32_t size, bool) {
    TRunelFile& stream = StateStream();
    CloseChannel(stream);
    stream.mode = TRunelFile::kRead;
    if (!data || size < 4) {
        return size;
    }
    HostChunkReading reading(stream, data, static_cast<std::size_t>(size / 4));
    double first = 0;
    StreamValue(0, first);
    if (first == kChunkMarker) {
        DoInitOnce();
        DoSerialize();
        DoSlider();
    }
    return size;
}
