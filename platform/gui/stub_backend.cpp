// TEMPORARY: stands in while the real back ends are written.
#include "platform/gui/image_codec.h"
#include "platform/gui/ole_session.h"
#include "platform/gui/platform_window.h"

namespace platform {
std::unique_ptr<Window> CreateChildWindow(void*, int, int, WindowClient&) { return nullptr; }
std::unique_ptr<ImageContext> CreateImageContext(int, int) { return nullptr; }
bool DecodeImage(const void*, std::size_t, PixelImage&) { return false; }
bool DecodeImageFile(const std::string&, PixelImage&) { return false; }
bool FindDataResource(std::int32_t, const void*&, std::size_t&) { return false; }
bool FindDataResource(const char*, const void*&, std::size_t&) { return false; }
void BeginOleSession() {}
void EndOleSession() {}
}  // namespace platform
