// A rectangle of the editor that draws itself and takes mouse and key events.
#pragma once

#include <cstdint>

#include "platform/gui/draw_context.h"
#include "platform/gui/geometry.h"
#include "platform/gui/key_code.h"

class CFrame;

class CView {
public:
    explicit CView(const CRect& size) : size(size) {}
    virtual ~CView() = default;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    virtual void draw(CDrawContext*) {}
    virtual CMouseEventResult onMouseDown(CPoint&, const std::int32_t&) {
        return kMouseEventNotHandled;
    }
    virtual CMouseEventResult onMouseUp(CPoint&, const std::int32_t&) {
        return kMouseEventNotHandled;
    }
    virtual CMouseEventResult onMouseMoved(CPoint&, const std::int32_t&) {
        return kMouseEventNotHandled;
    }
    virtual std::int32_t onKeyDown(CKeyCode&) { return -1; }
    virtual std::int32_t onKeyUp(CKeyCode&) { return -1; }

    // Schedules a paint of a part of the view; nothing while it is in no frame.
    void invalidRect(const CRect& rect);
    const CRect& getViewSize() const { return size; }

    void attached(CFrame* frame) { parentFrame = frame; }
    CFrame* getFrame() const { return parentFrame; }

private:
    CRect size;
    CFrame* parentFrame = nullptr;
};
