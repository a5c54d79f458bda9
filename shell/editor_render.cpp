#include "shell/editor_render.h"

#include <cstddef>
#include <cstdint>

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
    return editor.render(request.pixels, static_cast<std::size_t>(request.stride)) ? 1 : 0;
}
