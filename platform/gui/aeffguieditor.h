// The editor base a plug-in's editor derives from: it becomes the effect's
// editor when it is made, holds the editor rectangle and the frame, and lets
// the frame do its idle work.
#pragma once

#include "platform/gui/frame.h"
#include "platform/gui/ole_session.h"
#include "platform/vst/audioeffect.h"

// What a frame may ask of the editor that holds it.
class VSTGUIEditorInterface {
public:
    virtual ~VSTGUIEditorInterface() = default;
    virtual void doIdleStuff() {}
    virtual void beginEdit(VstInt32) {}
    virtual void endEdit(VstInt32) {}
    CFrame* getFrame() const { return frame; }

protected:
    CFrame* frame = nullptr;  // one reference held while the editor is open
};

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
