// Writes pictures of the editor as PNG files.
#pragma once

#include <vector>

namespace mv::host {

// Writes straight RGBA pixels, top row first, to a PNG file; false when the
// file cannot be written.
bool WritePng(const char* path, int width, int height, const std::vector<unsigned char>& rgba);

}  // namespace mv::host
