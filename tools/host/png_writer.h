// PNG pictures for mvhost, written whole or not at all.
#pragma once

#include <string>
#include <vector>

namespace mv::host {

// A PNG file's bytes of straight RGBA pixels, top row first; empty when
// their number is not width x height.
std::string PngBytes(int width, int height, const std::vector<unsigned char>& rgba);

// Writes straight RGBA pixels, top row first; false with `error` set.
bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba, std::string& error);

}  // namespace mv::host
