#include "shell/vest_access.h"

#include <memory>

#include "shell/cvest.h"

CVeST* CreateVeST(TRunel* script, const TVeSTCallbacks& table, audioMasterCallback audioMaster,
                  VstInt32 numPrograms, VstInt32 numParams) {
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    auto effect = std::make_unique<CVeST>(script, table, audioMaster, numPrograms, numParams);
    effect->canProcessReplacing(true);
    effect->canDoubleReplacing(true);
    if (effect->callbacks.create) {
        try {
            effect->callbacks.create(effect.get());
        } catch (...) {
            effect->script = nullptr;  // a failed build leaves the runtime object to the caller
            throw;
        }
    }
    return effect.release();
}

std::unique_lock<std::recursive_mutex> VeSTLockControl(CVeST* effect) {
    return effect ? effect->lockControl() : std::unique_lock<std::recursive_mutex>();
}

void VeSTSetFrameTimerDue(CVeST* effect, std::int32_t milliseconds) {
    if (effect) {
        effect->setFrameTimerDue(milliseconds);
    }
}

CDrawContext* VeSTGetPaintContext(CVeST* effect) {
    return effect ? effect->paintContext() : nullptr;
}

CFontDesc* VeSTGetFont(CVeST* effect, const char* face) {
    return effect && face ? effect->fontFor(face) : nullptr;
}
