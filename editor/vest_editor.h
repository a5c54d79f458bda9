// The plug-in's editor: a fixed-size frame holding one view that the
// effect's gfx section draws and that hands mouse and key events on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor/editor_client.h"
#include "platform/gui/view.h"
#include "platform/vst/aeffguieditor.h"

class CVeSTView : public CView {
public:
    CVeSTView(const CRect& size, CVeSTEditorClient* client);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override;
    std::int32_t onKeyDown(CKeyCode& key) override;
    std::int32_t onKeyUp(CKeyCode& key) override;

    const CRect& Size() const { return size; }

private:
    CVeSTEditorClient* client;
    CRect size;
};

class CVeSTEditor : public AEffGUIEditor {
public:
    // Becomes the effect's editor and shows what the client paints.
    CVeSTEditor(AudioEffect* effect, CVeSTEditorClient* client, std::int32_t width,
                std::int32_t height);
    ~CVeSTEditor() override;

    bool open(void* parentWindow) override;
    void close() override;
    // The same idle work, whether the host calls it or the frame's own timer
    // does, under the control lock.
    void idle() override;
    platform::TimerTurn timerIdle() override;

    // The editor painted into Height() rows of straight RGBA, stride bytes
    // apart, through the open frame or, while closed, through a frame with no
    // window made for it; false when it cannot be painted.
    bool render(std::uint8_t* rgba, std::size_t stride);

    CVeSTView* View() const { return view; }
    std::int32_t Width() const { return width; }
    std::int32_t Height() const { return height; }

private:
    bool openFrame(void* parentWindow);
    // The close itself, on the calling thread.
    void closeHere();
    void closeFrame();
    // The idle work, the control lock held: the frame timer's due time.
    std::int32_t runIdle();

    CVeSTEditorClient* client;
    CVeSTView* view = nullptr;  // owned by the frame
    std::int32_t width;
    std::int32_t height;
};
