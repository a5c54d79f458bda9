#include "editor/editor_services.h"

#include "editor/render_request.h"
#include "editor/vest_editor.h"

#include <algorithm>
#include "shell/cvest.h"

namespace {

CVeSTEditor* EditorOf(CVeST* effect) {
    return effect ? static_cast<CVeSTEditor*>(effect->getEditor()) : nullptr;
}

}  // namespace

int VeSTCreateEditor(CVeST* effect, std::int32_t width, std::int32_t height) {
    if (!effect || effect->getEditor()) {
        return 0;
    }
    effect->setEditor(new CVeSTEditor(effect, width, height));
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
    if (!editor || !request.rgba || request.width != editor->Width() ||
        request.height != editor->Height()) {
        return 0;
    }
    std::vector<std::uint8_t> pixels = editor->render();
    if (pixels.size() != static_cast<std::size_t>(request.width) * request.height * 4) {
        return 0;
    }
    std::copy(pixels.begin(), pixels.end(), request.rgba);
    return 1;
}
