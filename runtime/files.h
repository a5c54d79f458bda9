// File channels; channel 0 is the state stream that carries the saved state.
#pragma once

#include <cstddef>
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
    // During a state load, the host's chunk: read in place, one value at a
    // time, instead of data, so that only the values asked for are copied.
    const unsigned char* hostChunk = nullptr;
    std::size_t hostChunkValues = 0;
};

// Lets a channel in read mode read a host's chunk in place while it lives;
// nothing of the chunk is kept afterwards.
class HostChunkReading {
public:
    HostChunkReading(TRunelFile& file, const void* chunk, std::size_t values) : file(file) {
        file.hostChunk = static_cast<const unsigned char*>(chunk);
        file.hostChunkValues = values;
    }
    ~HostChunkReading() {
        file.hostChunk = nullptr;
        file.hostChunkValues = 0;
    }
    HostChunkReading(const HostChunkReading&) = delete;
    HostChunkReading& operator=(const HostChunkReading&) = delete;

private:
    TRunelFile& file;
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
