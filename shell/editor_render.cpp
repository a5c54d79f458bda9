#include "shell/editor_render.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Whether the record is one this plug-in knows and its buffer holds a
// picture of the editor's size; read in that order, so that nothing past a
// short record is looked at.
bool FitsTheEditor(const RenderEditorRequest& request, const CVeSTEditor& editor) {
    if (request.recordSize < sizeof(RenderEditorRequest) || !request.pixels ||
        request.width != editor.Width() || request.height != editor.Height() ||
        request.height <= 0 || request.stride < request.width * 4) {
        return false;
    }
    const std::uint64_t lastRowEnd =
        std::uint64_t(request.stride) * std::uint64_t(request.height - 1) +
        std::uint64_t(request.width) * 4;
    return request.bufferSize >= lastRowEnd;
}

}  // namespace

int RenderEditorInto(CVeSTEditor& editor, const RenderEditorRequest& request) {
    if (!FitsTheEditor(request, editor)) {
        return 0;
    }
    std::vector<std::uint8_t> pixels = editor.render();
    const std::size_t row = static_cast<std::size_t>(request.width) * 4;
    if (pixels.size() != row * static_cast<std::size_t>(request.height)) {
        return 0;
    }
    for (std::size_t y = 0; y < static_cast<std::size_t>(request.height); ++y) {
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    request.pixels + y * static_cast<std::size_t>(request.stride));
    }
    return 1;
}
