// The one translation unit that holds stb_image_write's implementation.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "tools/host/png_writer.h"

namespace mv::host {

bool WritePng(const char* path, int width, int height, const std::vector<unsigned char>& rgba) {
    return stbi_write_png(path, width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace mv::host
