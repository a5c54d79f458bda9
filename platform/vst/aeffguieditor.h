// The editor base a plug-in's editor derives from: it becomes the effect's
// editor when it is made, holds the editor rectangle and the frame, and lets
// the frame do its idle work.
#pragma once

#include "platform/gui/frame.h"
#include "platform/vst/audioeffect.h"

#ifdef _WIN32
#include "platform/gui/win32/ole_session.h"
#endif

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
#ifdef _WIN32
    // OLE for the editor's thread, as Windows editors have it; ends after
    // the frame goes, when the members do. Other systems have no OLE.
    platform::OleSession ole;
#endif
    bool inIdle = false;
};
