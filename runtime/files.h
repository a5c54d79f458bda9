// File channels; channel 0 is the state stream that carries the saved state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/strings.h"

struct TRunelFile {
    enum Mode : std::int32_t { kClosed = 0, kRead = 1, kWrite = 2 };

    std::string name;  // relative to the library's folder; empty for the state stream
    std::int32_t position = 0;
    std::vector<float> data;
    std::int32_t mode = kClosed;
};

class CRunelFiles : public CRunelStrings {
public:
    static constexpr float kChunkMarker = -1000.0f;

    CRunelFiles() : files(1) {}
    ~CRunelFiles() override;

    // Streams one value between variable and channel, in the channel's mode.
    void StreamValue(double channel, double& variable);

protected:
    TRunelFile& StateStream() { return files[0]; }
    // Writes a named channel in write mode to its file, then empties it.
    static void CloseChannel(TRunelFile& file);

private:
    std::vector<TRunelFile> files;
};
