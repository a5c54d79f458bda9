// What only the Win32 window does, in this process (the contract both back
// ends keep is in tests/gui): its window styles, the button and modifier
// bits of each mouse message, and the mouse capture a handled press takes
// and a gone frame gives back.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/gui/recording_view.h"

namespace {

using mv::host::PumpEvents;
using mv::test::FramePtr;
using mv::test::kEditorSize;

using FrameWindow = mv::test::FrameInHostWindow;

HWND Hwnd(void* window) {
    return static_cast<HWND>(window);
}

TEST_F(FrameWindow, IsAVisibleChildOfItsParent) {
    HWND window = Hwnd(child);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(GetParent(window), Hwnd(parent.handle()));
    LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & WS_VISIBLE);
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
        SendMessageA(Hwnd(child), c.message, c.keys, At(-5, 7));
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
    SendMessageA(Hwnd(child), WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_NE(GetCapture(), Hwnd(child));
    SendMessageA(Hwnd(child), WM_LBUTTONUP, 0, At(5, 5));

    record.answer = kMouseEventHandled;
    SendMessageA(Hwnd(child), WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(GetCapture(), Hwnd(child));
    SendMessageA(Hwnd(child), WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, At(5, 5));
    SendMessageA(Hwnd(child), WM_RBUTTONUP, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(GetCapture(), Hwnd(child)) << "the left button is still down";
    SendMessageA(Hwnd(child), WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(FrameWindow, AFrameThatGoesGivesBackTheCapture) {
    SetCapture(Hwnd(child));
    frame.reset();
    EXPECT_FALSE(IsWindow(Hwnd(child)));
    EXPECT_EQ(GetCapture(), nullptr);
    PumpEvents(50);
}

TEST_F(FrameWindow, HasNoWindowOnceItsParentIsGone) {
    parent.destroy();
    frame->invalid(kEditorSize);
    frame->idle();
    EXPECT_EQ(frame->getSystemWindow(), nullptr);
}

}  // namespace
