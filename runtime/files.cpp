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

}  // namespace

void CRunelFiles::StreamValue(double channel, double& variable) {
    std::int32_t index = ToInt(channel);
    if (index < 0 || static_cast<std::size_t>(index) >= files.size()) {
        return;
    }
    TRunelFile& file = files[static_cast<std::size_t>(index)];
    std::size_t position = static_cast<std::size_t>(file.position);
    if (file.mode == TRunelFile::kWrite) {
        if (file.data.size() < position + 1) {
            file.data.resize(position + 1, 0.0f);
        }
        file.data[position] = static_cast<float>(variable);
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
    file.data.clear();
    file.position = 0;
    file.hostChunk = nullptr;
    file.hostChunkValues = 0;
}
