// The editor base a plug-in's editor derives from: it becomes the effect's
// editor when it is made, holds the editor rectangle and the frame, and lets
// the frame do its idle work.
#pragma once

#include "platform/gui/frame.h"
#include "platform/gui/ole_session.h"
#include "platform/vst/audioeffect.h"

class AEffGUIEditor : public AEffEditor, public VSTGUIEditorInterface {
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    bool getRect(ERect** rect) override;
    void idle() override;
    void doIdleStuff() override;

protected:
    ERect rect{};

private:
    // Ends after the frame goes, when the members do.
    platform::OleSession ole;
    bool inIdle = false;
};
