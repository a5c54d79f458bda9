// The back end's image decoding: PNG data from memory or from a file, and the
// library's own "DATA" resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gui/pixel_image.h"

namespace platform {

bool DecodeImage(const void* data, std::size_t size, PixelImage& image);
bool DecodeImageFile(const std::string& path, PixelImage& image);

// The bytes of a "DATA" resource of the library, by number or by name ("#3"
// names number 3); false when there is none.
bool FindDataResource(std::int32_t id, const void*& data, std::size_t& size);
bool FindDataResource(const char* name, const void*& data, std::size_t& size);

}  // namespace platform
