// The frame's child window in this process: where it is, what its paints
// show, how mouse input reaches the view (real input through SendInput for
// the captured drag) and what happens when it or its parent goes.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/frame.h"
#include "tests/gui_windows/window_fixture.h"

namespace {

using mv::host::CaptureFrom;
using mv::host::CaptureWindow;
using mv::host::PumpEvents;
using mv::test::ParentWindow;

struct MouseEvent {
    char kind;  // 'd'own, 'u'p, 'm'oved
    CPoint where;
    std::int32_t buttons;
};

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

FramePtr OpenFrame(HWND parent, Record& record) {
    FramePtr frame(new CFrame(kEditorSize, parent, nullptr));
    frame->addView(new RecordingView(kEditorSize, record));
    return frame;
}

class FrameWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(IsWindow(parent.hwnd()));
        frame = OpenFrame(parent.hwnd(), record);
        ASSERT_TRUE(frame->isOpen());
        child = static_cast<HWND>(frame->getSystemWindow());
        PumpEvents(50);
    }

    ParentWindow parent;
    Record record;
    FramePtr frame;
    HWND child = nullptr;
};

TEST_F(FrameWindow, IsAVisibleChildAtTheTopLeftOfItsParent) {
    EXPECT_TRUE(IsWindow(child));
    EXPECT_EQ(GetParent(child), parent.hwnd());
    LONG_PTR style = GetWindowLongPtrA(child, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & WS_VISIBLE);
    mv::test::ExpectEditorPlace(child, parent.hwnd());
}

TEST_F(FrameWindow, PaintsWhatTheViewDrawsOverBlack) {
    EXPECT_GE(record.paints, 1) << "the first paint comes with the window";
    for (CaptureFrom how : {CaptureFrom::Paint, CaptureFrom::Screen}) {
        mv::host::WindowPixels shot = CaptureWindow(child, how);
        ASSERT_EQ(shot.width, 400);
        SCOPED_TRACE(how == CaptureFrom::Paint ? "WM_PRINTCLIENT" : "window DC");
        EXPECT_EQ(shot.at(10, 20), 0xFF0000u);  // red, top-down, in the right byte order
        EXPECT_EQ(shot.at(29, 39), 0xFF0000u);
        EXPECT_EQ(shot.at(30, 40), 0u);
        EXPECT_EQ(shot.at(9, 20), 0u);
        EXPECT_EQ(shot.at(0, 0), 0u);
        EXPECT_EQ(shot.at(399, 399), 0u);
    }
}

TEST_F(FrameWindow, InvalidationPaintsLaterFromTheMessageLoop) {
    int before = record.paints;
    frame->invalid(CRect{0, 0, 50, 50});
    EXPECT_EQ(record.paints, before) << "no paint inside invalid()";
    PumpEvents(50);
    EXPECT_EQ(record.paints, before + 1);
    frame->invalid(CRect{});  // empty: nothing to paint
    PumpEvents(30);
    EXPECT_EQ(record.paints, before + 1);
}

// Only the invalid area is painted anew: the view's new colour shows inside
// it, the old one outside, with the border exactly between pixels.
TEST_F(FrameWindow, RepaintsJustTheInvalidArea) {
    record.square = CColor{0, 255, 0, 255};
    frame->invalid(CRect{0, 0, 15, 25});
    PumpEvents(50);
    mv::host::WindowPixels shot = CaptureWindow(child, CaptureFrom::Screen);
    ASSERT_EQ(shot.width, 400);
    EXPECT_EQ(shot.at(10, 20), 0x00FF00u);
    EXPECT_EQ(shot.at(14, 24), 0x00FF00u);
    EXPECT_EQ(shot.at(15, 24), 0xFF0000u);
    EXPECT_EQ(shot.at(14, 25), 0xFF0000u);
    EXPECT_EQ(shot.at(29, 39), 0xFF0000u);
}

// A real press, a drag out of the window (and of its parent) and a release
// there: the capture keeps them all coming, in order.
TEST_F(FrameWindow, CapturedDragOutsideTheWindowArrivesInOrder) {
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    auto send = [](POINT at, DWORD flags) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
        ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
        PumpEvents(60);
    };
    const POINT inside{origin.x + 50, origin.y + 60};
    const POINT outside{origin.x - 70, origin.y + 450};  // left of and below the parent
    ASSERT_GE(outside.x, 0) << "the parent must leave room on the screen";
    send(inside, 0);
    record.mouse.clear();
    send(inside, MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(GetCapture(), child);
    send(POINT{origin.x + 20, origin.y + 200}, 0);
    send(outside, 0);
    send(outside, MOUSEEVENTF_LEFTUP);
    EXPECT_EQ(GetCapture(), nullptr);

    std::string kinds;
    for (const MouseEvent& event : record.mouse) kinds += event.kind;
    ASSERT_GE(kinds.size(), 3u) << kinds;
    EXPECT_EQ(kinds.front(), 'd') << kinds;
    EXPECT_EQ(kinds.back(), 'u') << kinds;
    EXPECT_EQ(kinds.find_first_not_of('m', 1), kinds.size() - 1) << kinds;

    const MouseEvent& down = record.mouse.front();
    EXPECT_EQ(down.where.x, 50);
    EXPECT_EQ(down.where.y, 60);
    EXPECT_EQ(down.buttons, kLButton);
    const MouseEvent& lastMove = record.mouse[record.mouse.size() - 2];
    EXPECT_EQ(lastMove.where.x, -70);
    EXPECT_EQ(lastMove.where.y, 450);
    EXPECT_EQ(lastMove.buttons, kLButton);
    const MouseEvent& up = record.mouse.back();
    EXPECT_EQ(up.where.x, -70);
    EXPECT_EQ(up.where.y, 450);
    EXPECT_EQ(up.buttons, kLButton);

    // Released: moves outside the window do not reach it any more.
    record.mouse.clear();
    send(POINT{outside.x + 5, outside.y}, 0);
    EXPECT_TRUE(record.mouse.empty());
}

LPARAM At(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)),
                      static_cast<WORD>(static_cast<SHORT>(y)));
}

TEST_F(FrameWindow, ButtonAndModifierBitsOfEachMessage) {
    struct Case {
        UINT message;
        WPARAM keys;
        bool alt;
        char kind;
        std::int32_t buttons;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, false, 'd', kLButton},
        {WM_LBUTTONUP, 0, false, 'u', kLButton},
        {WM_MBUTTONDOWN, MK_MBUTTON, false, 'd', kMButton},
        {WM_MBUTTONUP, 0, false, 'u', kMButton},
        {WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT | MK_CONTROL, false, 'd',
         kRButton | kShift | kControl},
        {WM_RBUTTONUP, MK_SHIFT, false, 'u', kRButton | kShift},
        {WM_LBUTTONDOWN, MK_LBUTTON, true, 'd', kLButton | kAlt},
        {WM_LBUTTONUP, 0, true, 'u', kLButton | kAlt},
        {WM_MOUSEMOVE, 0, false, 'm', 0},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, false, 'm', kLButton | kRButton},
    };
    BYTE keys[256];
    ASSERT_TRUE(GetKeyboardState(keys));
    for (const Case& c : cases) {
        keys[VK_MENU] = c.alt ? 0x80 : 0;
        SetKeyboardState(keys);
        record.mouse.clear();
        SendMessageA(child, c.message, c.keys, At(-5, 7));
        ASSERT_EQ(record.mouse.size(), 1u) << "message " << c.message;
        EXPECT_EQ(record.mouse[0].kind, c.kind) << "message " << c.message;
        EXPECT_EQ(record.mouse[0].buttons, c.buttons) << "message " << c.message;
        EXPECT_EQ(record.mouse[0].where.x, -5);
        EXPECT_EQ(record.mouse[0].where.y, 7);
    }
    keys[VK_MENU] = 0;
    SetKeyboardState(keys);
}

TEST_F(FrameWindow, OnlyAHandledPressCapturesTheMouse) {
    record.answer = kMouseEventNotHandled;
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_NE(GetCapture(), child);
    SendMessageA(child, WM_LBUTTONUP, 0, At(5, 5));

    record.answer = kMouseEventHandled;
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(GetCapture(), child);
    SendMessageA(child, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, At(5, 5));
    SendMessageA(child, WM_RBUTTONUP, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(GetCapture(), child) << "the left button is still down";
    SendMessageA(child, WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(FrameWindow, NothingReachesTheViewOnceTheFrameIsGone) {
    frame->invalid(kEditorSize);
    int paints = record.paints;
    SetCapture(child);
    frame.reset();
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(GetCapture(), nullptr);
    PumpEvents(50);
    EXPECT_EQ(record.paints, paints);
}

TEST_F(FrameWindow, OutlivesItsParentWindow) {
    parent.destroy();
    EXPECT_FALSE(IsWindow(child));
    frame->invalid(kEditorSize);
    frame->idle();
    EXPECT_EQ(frame->getSystemWindow(), nullptr);
    frame.reset();
}

TEST(FrameWindows, SeveralAtOnceAndOneAfterAnother) {
    ParentWindow first(100, 100), second(650, 100);
    Record one, two, three;
    FramePtr a = OpenFrame(first.hwnd(), one);
    FramePtr b = OpenFrame(second.hwnd(), two);
    ASSERT_TRUE(a->isOpen() && b->isOpen());
    PumpEvents(50);
    a.reset();  // the window class stays while b's window lives
    int paints = two.paints;
    b->invalid(kEditorSize);
    PumpEvents(50);
    EXPECT_EQ(two.paints, paints + 1);
    b.reset();
    FramePtr c = OpenFrame(first.hwnd(), three);
    ASSERT_TRUE(c->isOpen());
    PumpEvents(50);
    EXPECT_GE(three.paints, 1);
    EXPECT_EQ(CaptureWindow(c->getSystemWindow()).at(15, 25), 0xFF0000u);
}

TEST(FrameWindows, NoWindowForAParentThatIsNone) {
    Record record;
    struct Client : platform::WindowClient {
        void paint(CDrawContext&, const CRect&) override {}
        CMouseEventResult mouseDown(CPoint, std::int32_t) override { return kMouseEventHandled; }
        void mouseUp(CPoint, std::int32_t) override {}
        void mouseMoved(CPoint, std::int32_t) override {}
    } client;
    EXPECT_EQ(platform::CreateChildWindow(reinterpret_cast<void*>(0x1234560), 400, 400, client),
              nullptr);
    HWND gone = nullptr;
    {
        ParentWindow closed;
        gone = closed.hwnd();
    }
    EXPECT_EQ(platform::CreateChildWindow(gone, 400, 400, client), nullptr);
    FramePtr frame = OpenFrame(gone, record);
    EXPECT_FALSE(frame->isOpen());
    EXPECT_EQ(frame->getSystemWindow(), nullptr);
}

}  // namespace
