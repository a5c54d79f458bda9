// What only the X11 window does, in-process in a host window of the test's
// own (the contract both back ends keep is in tests/gui): it paints what X
// exposes, and it reports XTest's buttons, modifier keys and wheel as view
// bits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "tests/gui/recording_view.h"
#include "tests/gui_linux/x11_host_window.h"

#include <X11/keysym.h>

namespace {

using mv::test::Describe;
using mv::test::HostDisplay;
using mv::test::kHostLeft;
using mv::test::kHostTop;
using mv::test::MouseEvent;

class X11Window : public mv::test::FrameInHostWindow {
protected:
    void SetUp() override {
        FrameInHostWindow::SetUp();
        ASSERT_TRUE(mv::test::X11Input::Available()) << "no XTest";
    }
    void deliver() { input.deliver(*frame, record.mouse); }
    std::vector<MouseEvent> presses() const {
        std::vector<MouseEvent> result;
        for (const MouseEvent& e : record.mouse) {
            if (e.kind != 'm') {
                result.push_back(e);
            }
        }
        return result;
    }

    mv::test::X11Input input;
};

TEST_F(X11Window, ExposedAreasArePainted) {
    // Another window over the editor, gone again: X asks for a paint.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    Display* display = HostDisplay();
    Window cover = XCreateWindow(display, DefaultRootWindow(display), kHostLeft + 100,
                                 kHostTop + 100, 50, 50, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display, cover);
    XSync(display, False);
    XDestroyWindow(display, cover);
    XSync(display, False);
    int before = record.paints;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (record.paints == before && std::chrono::steady_clock::now() < deadline) {
        frame->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(record.paints, before + 1);
}

TEST_F(X11Window, ButtonsAndModifiersAreReportedAsViewBits) {
    struct Case {
        unsigned int xButton;
        KeySym modifier;  // NoSymbol for none
        std::int32_t expected;
    } cases[] = {
        {1, NoSymbol, kLButton},
        {2, NoSymbol, kMButton},
        {3, XK_Shift_L, kRButton | kShift},
        {1, XK_Control_L, kLButton | kControl},
        {1, XK_Alt_L, kLButton | kAlt},
    };
    input.moveTo(100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xButton);
        record.mouse.clear();
        if (c.modifier != NoSymbol) input.key(c.modifier, true);
        input.button(c.xButton, true);
        input.button(c.xButton, false);
        if (c.modifier != NoSymbol) input.key(c.modifier, false);
        deliver();
        std::vector<MouseEvent> got = presses();
        ASSERT_EQ(got.size(), 2u) << Describe(record.mouse);
        EXPECT_EQ(got[0].buttons, c.expected);
        EXPECT_EQ(got[1].buttons, c.expected);
    }
    // The wheel is no button, and a move with none held reports none.
    record.mouse.clear();
    input.button(4, true);
    input.button(4, false);
    input.moveTo(120, 130);
    deliver();
    ASSERT_EQ(record.mouse.size(), 1u) << Describe(record.mouse);
    EXPECT_EQ(record.mouse[0].kind, 'm');
    EXPECT_EQ(record.mouse[0].where.x, 120);
    EXPECT_EQ(record.mouse[0].buttons, 0);
}

}  // namespace
