// What only the X11 window does, in-process in a host window of the test's
// own (the contract both back ends keep is in tests/gui): it paints what X
// exposes, it reports XTest's buttons, modifier keys and wheel as view bits,
// and its timer paints nothing while it or an ancestor is unmapped.
#include <gtest/gtest.h>

#include <atomic>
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

// An editor whose every timer turn asks for a whole frame, as the frame
// timer does at its rate, and a view that counts the paints.
class CountingEditor : public VSTGUIEditorInterface {
public:
    platform::TimerTurn timerIdle() override {
        frame->invalid(mv::test::kEditorSize);
        frame->idle();
        return platform::TimerTurn{true, 33};
    }
    void open(void* parent);
    void close() {
        if (frame) frame->forget();
        frame = nullptr;
    }
    ~CountingEditor() override { close(); }

    std::atomic<int> paints{0};
};

class CountingView : public CView {
public:
    CountingView(const CRect& size, std::atomic<int>& paints) : CView(size), paints(paints) {}
    void draw(CDrawContext*) override { ++paints; }

private:
    std::atomic<int>& paints;
};

void CountingEditor::open(void* parent) {
    frame = new CFrame(mv::test::kEditorSize, parent, this);
    frame->addView(new CountingView(mv::test::kEditorSize, paints));
    frame->startTimer();
}

// The paints in a while of the window's own timer, with no idle of the
// host's.
int PaintsIn(CountingEditor& editor, std::chrono::milliseconds duration) {
    const int before = editor.paints;
    std::this_thread::sleep_for(duration);
    return editor.paints - before;
}

// A host that hides the editor without closing it, by unmapping the
// editor's parent or a window further up: no frame is painted until it is
// shown again, and the frames resume then.
TEST(X11WindowHidden, PaintsNothingWhileItOrAnAncestorIsUnmapped) {
    Display* display = HostDisplay();
    mv::host::HostWindow top(kHostLeft, kHostTop, 500, 440);
    ASSERT_TRUE(top.ok()) << "no X display";
    Window parent =
        XCreateSimpleWindow(display, mv::host::WindowId(top.handle()), 0, 0, 450, 420, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    for (Window hidden : {parent, mv::host::WindowId(top.handle())}) {
        SCOPED_TRACE(hidden == parent ? "the parent unmapped" : "the parent's parent unmapped");
        CountingEditor editor;
        editor.open(mv::host::WindowHandle(parent));
        ASSERT_NE(editor.getFrame(), nullptr);
        EXPECT_GT(PaintsIn(editor, std::chrono::milliseconds(300)), 3) << "shown";

        XUnmapWindow(display, hidden);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // a turn may be under way
        EXPECT_EQ(PaintsIn(editor, std::chrono::milliseconds(500)), 0) << "hidden";

        XMapWindow(display, hidden);
        XSync(display, False);
        EXPECT_GT(PaintsIn(editor, std::chrono::milliseconds(300)), 3) << "shown again";
        editor.close();
    }
    XDestroyWindow(display, parent);
    XSync(display, False);
}

}  // namespace
