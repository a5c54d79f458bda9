#include "runtime/files.h"

#include <cstdio>

#include "runtime/paths.h"

CRunelFiles::~CRunelFiles() {
    for (TRunelFile& file : files) {
        CloseChannel(file);
    }
}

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
    } else if (file.mode == TRunelFile::kRead && position < file.data.size()) {
        variable = file.data[position];
        ++file.position;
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
}
