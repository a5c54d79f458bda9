#include "editor/editor_services.h"

#include <algorithm>
#include <cstddef>

#include "editor/render_request.h"
#include "editor/vest_editor.h"
#include "shell/cvest.h"

namespace {

CVeSTEditor* EditorOf(CVeST* effect) {
    return effect ? static_cast<CVeSTEditor*>(effect->getEditor()) : nullptr;
}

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

int VeSTCreateEditor(CVeST* effect, std::int32_t width, std::int32_t height) {
    if (!effect || effect->getEditor()) {
        return 0;
    }
    effect->setEditor(new CVeSTEditor(effect, effect, width, height));
    return 1;
}

int VeSTGetEditorSize(CVeST* effect, std::int32_t* width, std::int32_t* height) {
    CVeSTEditor* editor = EditorOf(effect);
    if (!editor) {
        return 0;
    }
    if (width) {
        *width = editor->Width();
    }
    if (height) {
        *height = editor->Height();
    }
    return 1;
}

int VeSTRedraw(CVeST* effect) {
    CVeSTEditor* editor = EditorOf(effect);
    if (!editor || !editor->View()) {
        return 0;
    }
    editor->View()->invalidRect(editor->View()->Size());
    return 1;
}

int VeSTRenderEditor(CVeST* effect, const RenderEditorRequest& request) {
    CVeSTEditor* editor = EditorOf(effect);
    if (!editor || !FitsTheEditor(request, *editor)) {
        return 0;
    }
    // The whole render holds the control lock, so that no other paint can
    // run between its frame's making and its pixels' reading.
    auto lock = effect->lockControl();
    std::vector<std::uint8_t> pixels = editor->render();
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
