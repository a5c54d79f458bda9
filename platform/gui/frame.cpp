#include "platform/gui/frame.h"

CFrame::CFrame(const CRect& size, void* parentWindow, VSTGUIEditorInterface* editor)
    : size(size), editor(editor) {
    if (parentWindow) {
        window = platform::CreateChildWindow(parentWindow, static_cast<int>(size.getWidth()),
                                             static_cast<int>(size.getHeight()), *this);
    }
}

CFrame::~CFrame() {
    if (window) {
        window->stopTimer();  // while every member is still whole
    }
    window.reset();  // no paint or mouse event reaches the view after this
    view.reset();
}

bool CFrame::addView(CView* newView) {
    if (!newView) {
        return false;
    }
    view.reset(newView);
    view->attached(this);
    return true;
}

void CFrame::invalid(const CRect& area) {
    if (window) {
        window->invalidate(area);
    }
}

void CFrame::idle() {
    if (window) {
        window->idle();
    }
}

void CFrame::startTimer() {
    if (window && editor) {
        window->startTimer();
    }
}

bool CFrame::runOnWindowThread(const std::function<void()>& work) {
    if (!window) {
        work();
        return true;
    }
    return window->runOnOwnThread(work);
}

platform::TimerTurn CFrame::timerTurn() {
    return editor->timerIdle();
}

bool CFrame::render(std::uint8_t* rgba, std::size_t stride) {
    auto image = platform::CreateImageContext(static_cast<int>(size.getWidth()),
                                              static_cast<int>(size.getHeight()));
    if (!image) {
        return false;
    }
    paint(image->context(), size);
    image->copyRgba(rgba, stride);
    return true;
}

void CFrame::paint(CDrawContext& context, const CRect& updateArea) {
    context.setFillColor(kBlackCColor);
    context.drawRect(updateArea, kDrawFilled);
    if (view) {
        view->draw(&context);
    }
}

CMouseEventResult CFrame::mouseDown(CPoint where, std::int32_t buttons) {
    return view ? view->onMouseDown(where, buttons) : kMouseEventNotHandled;
}

void CFrame::mouseUp(CPoint where, std::int32_t buttons) {
    if (view) {
        view->onMouseUp(where, buttons);
    }
}

void CFrame::mouseMoved(CPoint where, std::int32_t buttons) {
    if (view) {
        view->onMouseMoved(where, buttons);
    }
}
