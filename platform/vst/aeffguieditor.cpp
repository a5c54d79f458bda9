#include "platform/vst/aeffguieditor.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
    if (effect) {
        effect->setEditor(this);
    }
}

AEffGUIEditor::~AEffGUIEditor() {
    if (frame) {
        frame->forget();
        frame = nullptr;
    }
}

bool AEffGUIEditor::getRect(ERect** result) {
    *result = &rect;
    return true;
}

void AEffGUIEditor::idle() {
    if (inIdle) {
        return;
    }
    inIdle = true;
    doIdleStuff();
    inIdle = false;
}

void AEffGUIEditor::doIdleStuff() {
    if (frame) {
        frame->idle();
    }
}
