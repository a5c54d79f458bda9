// PNG pictures for mvhost, written whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mv::host {

// A PNG file's bytes of straight RGBA pixels, top row first; empty when
// their number is not width x height.
std::string PngBytes(int width, int height, const std::vector<unsigned char>& rgba);

// The same of opaque pixels given as 0xAARRGGBB words (premultiplied or
// not, alike for them), rows stride bytes apart; empty when one is not
// opaque.
std::string OpaquePngBytes(int width, int height, const std::uint32_t* argb, std::size_t stride);

// Writes straight RGBA pixels, top row first; false with `error` set.
bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba, std::string& error);

}  // namespace mv::host
