// The one translation unit that holds stb_image_write's implementation.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "tools/host/png_writer.h"
#include "tools/os/file_system.h"

namespace mv::host {

namespace {

void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}

}  // namespace

bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba, std::string& error) {
    std::string bytes;
    if (stbi_write_png_to_func(Append, &bytes, width, height, 4, rgba.data(), width * 4) == 0) {
        error = "cannot encode the picture";
        return false;
    }
    return WriteWholeFile(path, bytes, error);
}

}  // namespace mv::host
