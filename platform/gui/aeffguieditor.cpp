#include "platform/gui/aeffguieditor.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
    if (effect) {
        effect->setEditor(this);
    }
}

bool AEffGUIEditor::getRect(ERect** result) {
    *result = &rect;
    return true;
}
