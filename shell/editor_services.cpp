#include "shell/editor_services.h"

#include "editor/vest_editor.h"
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
