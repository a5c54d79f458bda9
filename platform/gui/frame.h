// The editor's frame: a child window of the host's window with one view that
// covers it. Each paint draws into a fresh context: the update area filled
// opaque black, then the view. Reference-counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gui/editor_interface.h"
#include "platform/gui/platform_window.h"
#include "platform/gui/reference_counted.h"
#include "platform/gui/view.h"

class CFrame : public CBaseObject, private platform::WindowClient {
public:
    // With a parent window the frame opens a child window; with none it
    // draws only when asked to render.
    CFrame(const CRect& size, void* parentWindow, VSTGUIEditorInterface* editor);
    ~CFrame() override;

    bool isOpen() const { return window != nullptr; }
    void* getSystemWindow() const { return window ? window->handle() : nullptr; }
    const CRect& getViewSize() const { return size; }
    VSTGUIEditorInterface* getEditor() const { return editor; }

    // Takes ownership of the view.
    bool addView(CView* newView);
    void invalid(const CRect& area);
    void idle();
    // Gives the editor timer turns (VSTGUIEditorInterface::timerIdle) until
    // the frame goes; nothing without a window.
    void startTimer();
    // Runs work where the window may be destroyed (platform::Window), here
    // when there is no window; false when the window's thread did not take it.
    bool runOnWindowThread(const std::function<void()>& work);

    // Paints the frame as a window would, into straight RGBA rows stride
    // bytes apart; false when it cannot.
    bool render(std::uint8_t* rgba, std::size_t stride);

private:
    platform::TimerTurn timerTurn() override;
    void paint(CDrawContext& context, const CRect& updateArea) override;
    CMouseEventResult mouseDown(CPoint where, std::int32_t buttons) override;
    void mouseUp(CPoint where, std::int32_t buttons) override;
    void mouseMoved(CPoint where, std::int32_t buttons) override;

    CRect size;
    VSTGUIEditorInterface* editor;
    std::unique_ptr<CView> view;
    std::unique_ptr<platform::Window> window;
};
