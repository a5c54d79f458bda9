#include "platform/gui/aeffguieditor.h"

#include "platform/gui/ole_session.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
    platform::BeginOleSession();
    if (effect) {
        effect->setEditor(this);
    }
}

AEffGUIEditor::~AEffGUIEditor() {
    if (frame) {
        frame->forget();
        frame = nullptr;
    }
    platform::EndOleSession();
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
