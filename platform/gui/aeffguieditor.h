// The editor base a plug-in's editor derives from: it becomes the effect's
// editor when it is made and holds the editor rectangle.
#pragma once

#include "platform/vst/audioeffect.h"

class AEffGUIEditor : public AEffEditor {
public:
    explicit AEffGUIEditor(AudioEffect* effect);

    bool getRect(ERect** rect) override;

protected:
    ERect rect{};
};
