#include "runtime/files.h"

#include <cstdio>
#include <cstring>

#include "runtime/paths.h"

CRunelFiles::~CRunelFiles() {
    for (TRunelFile& file : files) {
        CloseChannel(file);
    }
}

namespace {

// The value at position of a channel in read mode, from the host's chunk
// while a load reads one, else from the channel's data; false when used up.
bool ReadValue(const TRunelFile& file, std::size_t position, float& value) {
    if (file.hostChunk) {
        if (position >= file.hostChunkValues) {
            return false;
        }
        std::memcpy(&value, file.hostChunk + position * sizeof(float), sizeof(float));
        return true;
    }
    if (position >= file.data.size()) {
        return false;
    }
    value = file.data[position];
    return true;
}

// A channel in write mode has written all of its data and appends the next
// value; a whole state of the usual size fits its first allocation. Out of
// line, so that the reads of a load do not pay for the vector's growth.
[[gnu::noinline]] void AppendValue(std::vector<float>& data, float value) {
    constexpr std::size_t kFirstCapacity = 128;
    if (data.capacity() == 0) {
        data.reserve(kFirstCapacity);
    }
    data.push_back(value);
}

}  // namespace

void CRunelFiles::StreamValue(double channel, double& variable) {
    std::int32_t index = ToInt(channel);
    if (index < 0 || static_cast<std::size_t>(index) >= files.size()) {
        return;
    }
    TRunelFile& file = files[static_cast<std::size_t>(index)];
    std::size_t position = static_cast<std::size_t>(file.position);
    if (file.mode == TRunelFile::kWrite) {
        AppendValue(file.data, static_cast<float>(variable));
        ++file.position;
    } else if (file.mode == TRunelFile::kRead) {
        float value = 0;
        if (ReadValue(file, position, value)) {
            variable = value;
            ++file.position;
        }
    }
}

namespace {

void WriteBytes(const std::string& path, const std::vector<float>& values) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        return;
    }
    for (float value : values) {
        std::fputc(ToInt(value) & 0xFF, out);
    }
    std::fclose(out);
}

}  // namespace

void CRunelFiles::CloseChannel(TRunelFile& file) {
    if (file.mode == TRunelFile::kWrite && !file.name.empty()) {
        WriteBytes(ModulePath(file.name), file.data);
    }
    file.name.clear();
    file.data.clear();  // keeps its memory: the last save's block stays the host's to read
    file.position = 0;
    file.hostChunk = nullptr;
    file.hostChunkValues = 0;
}
