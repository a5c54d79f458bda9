// A view that paints a square and records what reaches it, in a frame of
// the GUI layer: what the window tests of both back ends put in a window.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/frame.h"
#include "tests/gui/backend.h"
#include "tools/os/host_window.h"

namespace mv::test {

// What the view saw; it outlives the view, which the frame deletes.
struct Record {
    int paints = 0;
    std::vector<MouseEvent> mouse;
    CMouseEventResult answer = kMouseEventHandled;
    CColor square{255, 0, 0, 255};
};

// Paints a square (red unless told) at (10,20)-(30,40) and logs the mouse.
class RecordingView : public CView {
public:
    RecordingView(const CRect& size, Record& record) : CView(size), record(record) {}

    void draw(CDrawContext* context) override {
        ++record.paints;
        context->setFillColor(record.square);
        context->drawRect(CRect{10, 20, 30, 40}, kDrawFilled);
    }
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override {
        record.mouse.push_back({'d', where, buttons});
        return record.answer;
    }
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override {
        record.mouse.push_back({'u', where, buttons});
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override {
        record.mouse.push_back({'m', where, buttons});
        return kMouseEventHandled;
    }

private:
    Record& record;
};

constexpr CRect kEditorSize{0, 0, 400, 400};

struct FrameDeleter {
    void operator()(CFrame* frame) const { frame->forget(); }
};
using FramePtr = std::unique_ptr<CFrame, FrameDeleter>;

inline FramePtr OpenFrame(void* parent, Record& record) {
    FramePtr frame(new CFrame(kEditorSize, parent, nullptr));
    frame->addView(new RecordingView(kEditorSize, record));
    return frame;
}

// The frame's idle (where the X11 window reads its events) and then the
// host's event loop (where Win32 delivers them) for a while.
inline void HandleEvents(CFrame& frame, int milliseconds = 50) {
    frame.idle();
    mv::host::PumpEvents(milliseconds);
}

inline std::string Describe(const std::vector<MouseEvent>& events) {
    std::string text;
    for (const MouseEvent& e : events) {
        text += std::string(1, e.kind) + "(" + std::to_string(int(e.where.x)) + "," +
                std::to_string(int(e.where.y)) + " b" + std::to_string(e.buttons) + ") ";
    }
    return text;
}

// A frame with a recording view in a host window of its own.
class FrameInHostWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.ok()) << "no window system";
        frame = OpenFrame(parent.handle(), record);
        ASSERT_TRUE(frame->isOpen());
        child = frame->getSystemWindow();
        HandleEvents(*frame);
    }

    mv::host::HostWindow parent{kHostLeft, kHostTop, 500, 440};
    Record record;
    FramePtr frame;
    void* child = nullptr;
};

}  // namespace mv::test
