// The one translation unit that holds stb_image_write's implementation. Its
// deflate is zlib's at its fastest level, and rows are not filtered: stb's own
// deflate and its per-row choice of filter took 35 to 50 ms for a 1200 x 400
// plot, zlib takes about 5, for a file a tenth larger.
#include <zlib.h>

#include <cstdlib>

namespace {

unsigned char* ZlibDeflate(unsigned char* data, int length, int* compressedLength, int) {
    uLongf size = compressBound(static_cast<uLong>(length));
    auto* compressed = static_cast<unsigned char*>(std::malloc(size));
    if (compressed == nullptr ||
        compress2(compressed, &size, data, static_cast<uLong>(length), Z_BEST_SPEED) != Z_OK) {
        std::free(compressed);
        return nullptr;
    }
    *compressedLength = static_cast<int>(size);
    return compressed;  // stb frees it with free()
}

}  // namespace

#define STBIW_ZLIB_COMPRESS ZlibDeflate
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "tools/host/png_writer.h"
#include "tools/os/file_system.h"

namespace mv::host {

namespace {

// stb's one setting for it, set once for the process (threads that write
// pictures at the same time wait for the first).
void LeaveRowsUnfiltered() {
    static const bool set = (stbi_write_force_png_filter = 0, true);
    static_cast<void>(set);
}

void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}

}  // namespace

bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgba, std::string& error) {
    LeaveRowsUnfiltered();
    std::string bytes;
    if (stbi_write_png_to_func(Append, &bytes, width, height, 4, rgba.data(), width * 4) == 0) {
        error = "cannot encode the picture";
        return false;
    }
    return WriteWholeFile(path, bytes, error);
}

}  // namespace mv::host
