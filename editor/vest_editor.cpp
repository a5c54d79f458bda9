#include "editor/vest_editor.h"

#include "shell/cvest.h"

CVeSTEditor::CVeSTEditor(CVeST* effect, std::int32_t width, std::int32_t height)
    : AEffGUIEditor(effect), effect(effect), width(width), height(height) {
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<VstInt16>(height);
    rect.right = static_cast<VstInt16>(width);
}
