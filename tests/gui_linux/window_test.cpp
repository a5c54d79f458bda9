// The X11 window of the Linux back end, in-process: a frame in a host
// window of the test's own, paints through idle, and real input from the
// X server's test extension.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/frame.h"
#include "tests/gui_linux/x11_host_window.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using mv::test::HostDisplay;
using mv::test::HostWindow;
using mv::test::kHostLeft;
using mv::test::kHostTop;
using mv::test::PixelOf;

// One call that reached the view. The point is in the view's own coordinates, so it turns negative
// or passes 400 while a drag is outside the window.
struct MouseEvent {
    char kind;  // 'd'own, 'u'p, 'm'oved
    CPoint where;
    std::int32_t buttons;
};

// Writes the record out for failure messages. Coordinates are cut to whole numbers, so a move to
// (120, 130) with nothing held reads "m(120,130 b0) ".
std::string Describe(const std::vector<MouseEvent>& events) {
    std::string text;
    for (const MouseEvent& e : events) {
        text += std::string(1, e.kind) + "(" + std::to_string(int(e.where.x)) + "," +
                std::to_string(int(e.where.y)) + " b" + std::to_string(e.buttons) + ") ";
    }
    return text;
}

// Draws a red square at (10,10)-(20,20) and records what reaches it.
class RecordingView : public CView {
public:
    // The record and the counter belong to the test and are held by reference, so they must
    // outlive the view. The answer is what a press returns; moves and releases are answered as
    // handled whatever it is.
    RecordingView(std::vector<MouseEvent>& events, int& paints, CMouseEventResult answer)
        : CView(CRect{0, 0, 400, 400}), events(events), paints(paints), answer(answer) {}

    void draw(CDrawContext* context) override {
        ++paints;
        context->setFillColor(CColor{255, 0, 0, 255});
        context->drawRect(CRect{10, 10, 20, 20}, kDrawFilled);
    }
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override {
        events.push_back({'d', where, buttons});
        return answer;
    }
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t& buttons) override {
        events.push_back({'u', where, buttons});
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t& buttons) override {
        events.push_back({'m', where, buttons});
        return kMouseEventHandled;
    }

private:
    std::vector<MouseEvent>& events;
    int& paints;
    CMouseEventResult answer;
};

class CairoWindow : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running. The extension is asked for because
    // all the input below is made through it.
    void SetUp() override {
        ASSERT_TRUE(host.ok()) << "no X display";
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(HostDisplay(), &event, &error, &major, &minor));
    }
    // Runs before the fixture's members are destroyed, so the frame closes while the host window,
    // the record and the counter still exist. The pointer is null where a test never called open()
    // or closed the frame itself.
    void TearDown() override {
        if (frame) {
            frame->forget();
        }
    }

    // The frame is stored before it is checked, so TearDown releases it even if the check fails. A
    // failed assertion leaves this function alone, not the test that called it.
    void open(CMouseEventResult answer = kMouseEventHandled) {
        frame = new CFrame(CRect{0, 0, 400, 400}, host.handle(), nullptr);
        ASSERT_TRUE(frame->isOpen());
        frame->addView(new RecordingView(events, paints, answer));
        frame->idle();  // the first paint
    }
    void* child() const { return frame->getSystemWindow(); }

    // Input as a user makes it, at a point of the child window.
    void moveTo(int x, int y) {
        // The extension takes coordinates of the screen, hence the host's corner is added; that
        // suffices because the child sits at the host's (0,0). The -1 means the screen the pointer
        // is on.
        XTestFakeMotionEvent(HostDisplay(), -1, kHostLeft + x, kHostTop + y, CurrentTime);
    }
    void button(unsigned int number, bool press) {
        XTestFakeButtonEvent(HostDisplay(), number, press ? True : False, CurrentTime);
    }
    // The extension presses keycodes, not symbols, so the symbol is looked up in the server's
    // keyboard mapping first.
    void key(KeySym symbol, bool press) {
        XTestFakeKeyEvent(HostDisplay(), XKeysymToKeycode(HostDisplay(), symbol),
                          press ? True : False, CurrentTime);
    }
    // Idles until all input made so far has reached the view: a last move
    // to a marker point comes after it on the editor's connection too. The
    // marker moves are left out of the record.
    void deliver() {
        // The marker alternates between two points, 393 first and then 394, because a move to
        // where the pointer already is gives no motion event, and a second call would wait in
        // vain. Both points lie inside the 400 by 400 view.
        marker = marker == 393 ? 394 : 393;
        moveTo(7, marker);
        XSync(HostDisplay(), False);
        auto isMarker = [this](const MouseEvent& e) {
            return e.kind == 'm' && e.where.x == 7 && e.where.y == marker;
        };
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            frame->idle();
            // Looking at the last event is enough: no input is made after the marker, so once it
            // is there all the rest is before it.
            if (!events.empty() && isMarker(events.back())) {
                events.pop_back();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // This failure does not end the test, which goes on to check whatever did arrive.
        ADD_FAILURE() << "the input did not arrive: " << Describe(events);
    }
    std::vector<MouseEvent> presses() const {
        std::vector<MouseEvent> result;
        for (const MouseEvent& e : events) {
            if (e.kind != 'm') {
                result.push_back(e);
            }
        }
        return result;
    }

    // Larger than the 400 by 400 editor, so a child stretched to its parent would show in the size
    // check.
    HostWindow host{kHostLeft, kHostTop, 500, 500};
    CFrame* frame = nullptr;
    std::vector<MouseEvent> events;
    int paints = 0;
    int marker = 0;
};

TEST_F(CairoWindow, IsAChildOfTheHostWindowAtItsCorner) {
    open();
    std::vector<void*> children = host.children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], child());
    mv::host::WindowPlace place = mv::host::PlaceOf(child());
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 0);
    EXPECT_EQ(place.width, 400);
    EXPECT_EQ(place.height, 400);

    frame->forget();
    // Keeps TearDown from releasing the frame a second time.
    frame = nullptr;
    EXPECT_TRUE(host.children().empty());
}

TEST_F(CairoWindow, PaintsWhatWasInvalidatedOnTheNextIdle) {
    open();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(PixelOf(child(), 15, 15), 0xFF0000u);
    EXPECT_EQ(PixelOf(child(), 5, 5), 0x000000u);
    EXPECT_EQ(PixelOf(child(), 399, 399), 0x000000u);
    frame->idle();
    EXPECT_EQ(paints, 1);  // nothing to paint

    // White is a colour the frame never draws here, so a pixel that is no longer white shows that
    // a paint reached the window.
    mv::test::FillWhite(child());
    frame->invalid(CRect{0, 0, 400, 400});
    EXPECT_EQ(paints, 1);  // later, not now
    frame->idle();
    EXPECT_EQ(paints, 2);
    EXPECT_EQ(PixelOf(child(), 15, 15), 0xFF0000u);
    EXPECT_EQ(PixelOf(child(), 300, 300), 0x000000u);

    // Only the invalid area reaches the window.
    mv::test::FillWhite(child());
    // The right and bottom edges are exclusive: pixel 49 is painted black again, while pixel 50
    // keeps the white.
    frame->invalid(CRect{0, 0, 50, 50});
    frame->idle();
    EXPECT_EQ(paints, 3);
    EXPECT_EQ(PixelOf(child(), 15, 15), 0xFF0000u);
    EXPECT_EQ(PixelOf(child(), 49, 49), 0x000000u);
    EXPECT_EQ(PixelOf(child(), 50, 50), 0xFFFFFFu);
}

TEST_F(CairoWindow, ExposedAreasArePainted) {
    open();
    // Another window over the editor, gone again: X asks for a paint.
    XSetWindowAttributes attributes{};
    // Keeps a window manager from moving or decorating the cover, so it lies at the place asked
    // for, over the editor.
    attributes.override_redirect = True;
    Display* display = HostDisplay();
    Window cover = XCreateWindow(display, DefaultRootWindow(display), kHostLeft + 100,
                                 kHostTop + 100, 50, 50, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display, cover);
    XSync(display, False);
    XDestroyWindow(display, cover);
    XSync(display, False);
    int before = paints;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (paints == before && std::chrono::steady_clock::now() < deadline) {
        frame->idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop ends after the first idle that painted, so one more means a single draw for the
    // exposure; if time ran out the count is unchanged and this fails.
    EXPECT_EQ(paints, before + 1);
}

TEST_F(CairoWindow, ADragOutsideKeepsReportingUntilTheRelease) {
    open();
    moveTo(50, 60);
    button(1, true);
    moveTo(-30, 70);
    moveTo(-40, 420);
    button(1, false);
    deliver();

    std::vector<MouseEvent> got = presses();
    ASSERT_EQ(got.size(), 2u) << Describe(events);
    EXPECT_EQ(got[0].kind, 'd');
    EXPECT_EQ(got[0].where.x, 50);
    EXPECT_EQ(got[0].where.y, 60);
    EXPECT_EQ(got[0].buttons, kLButton);
    EXPECT_EQ(got[1].kind, 'u');
    EXPECT_EQ(got[1].where.x, -40);
    EXPECT_EQ(got[1].where.y, 420);
    // The release still names the button, which was held until that moment.
    EXPECT_EQ(got[1].buttons, kLButton);

    // Between them, the moves outside with the button held, in order.
    std::vector<MouseEvent> dragged;
    // Skips the move to (50,60) made before the press and stops at the release, which leaves the
    // two moves outside.
    bool down = false;
    for (const MouseEvent& e : events) {
        if (e.kind == 'd') down = true;
        if (e.kind == 'u') break;
        if (down && e.kind == 'm') dragged.push_back(e);
    }
    ASSERT_EQ(dragged.size(), 2u) << Describe(events);
    EXPECT_EQ(dragged[0].where.x, -30);
    EXPECT_EQ(dragged[0].where.y, 70);
    EXPECT_EQ(dragged[1].where.x, -40);
    EXPECT_EQ(dragged[1].buttons, kLButton);
}

TEST_F(CairoWindow, ButtonsAndModifiersAreReportedAsViewBits) {
    open();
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
    moveTo(100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xButton);
        events.clear();
        // The modifier goes down before the button and up after it, so press and release must both
        // carry its bit.
        if (c.modifier != NoSymbol) key(c.modifier, true);
        button(c.xButton, true);
        button(c.xButton, false);
        if (c.modifier != NoSymbol) key(c.modifier, false);
        deliver();
        std::vector<MouseEvent> got = presses();
        ASSERT_EQ(got.size(), 2u) << Describe(events);
        EXPECT_EQ(got[0].buttons, c.expected);
        EXPECT_EQ(got[1].buttons, c.expected);
    }
    // The wheel is no button, and a move with none held reports none.
    events.clear();
    // X reports a turn of the wheel as a press and release of button 4. Neither may reach the
    // view, so the move is the one event left.
    button(4, true);
    button(4, false);
    moveTo(120, 130);
    deliver();
    ASSERT_EQ(events.size(), 1u) << Describe(events);
    EXPECT_EQ(events[0].kind, 'm');
    EXPECT_EQ(events[0].where.x, 120);
    EXPECT_EQ(events[0].buttons, 0);
}

// A press the view does not take does not hold on to the mouse.
TEST_F(CairoWindow, AnUnhandledPressDoesNotCapture) {
    open(kMouseEventNotHandled);
    moveTo(50, 60);
    button(1, true);
    deliver();  // the view answers before the hand moves on
    moveTo(-30, 70);
    button(1, false);
    deliver();
    // X itself keeps sending the pointer's events to the window pressed in until the release, even
    // from outside. The view must get neither those moves nor the release; moves inside are
    // allowed.
    for (const MouseEvent& e : events) {
        EXPECT_FALSE(e.kind == 'u' || e.where.x < 0) << Describe(events);
    }
}

TEST_F(CairoWindow, ABadParentGivesNoWindow) {
    CFrame* bad = new CFrame(CRect{0, 0, 400, 400},
                             reinterpret_cast<void*>(std::uintptr_t{0x7FFFFF01}), nullptr);
    EXPECT_FALSE(bad->isOpen());
    // A frame without a window must still take an idle, and it is released like any other.
    bad->idle();
    bad->forget();

    // A window that was there and is gone.
    HostWindow gone(kHostLeft, kHostTop, 100, 100);
    void* id = gone.handle();
    gone.destroy();
    struct Client : platform::WindowClient {
        void paint(CDrawContext&, const CRect&) override {}
        CMouseEventResult mouseDown(CPoint, std::int32_t) override { return kMouseEventHandled; }
        void mouseUp(CPoint, std::int32_t) override {}
        void mouseMoved(CPoint, std::int32_t) override {}
    } client;
    // Xlib's default error handler ends the process, so a bad window must come back as a null
    // pointer without reaching it.
    EXPECT_EQ(platform::CreateChildWindow(id, 400, 400, client), nullptr);
    // The host's connection still works.
    EXPECT_FALSE(host.children().size() > 0);
}

// Hosts may destroy their window before they close the editor, with or
// without an idle in between.
TEST_F(CairoWindow, OutlivesTheHostWindow) {
    for (bool idleBetween : {true, false}) {
        SCOPED_TRACE(idleBetween);
        // A parent of its own for each round, since the round destroys it; the fixture's frame
        // stays null.
        HostWindow parent(kHostLeft, kHostTop, 400, 400);
        CFrame* editor = new CFrame(CRect{0, 0, 400, 400}, parent.handle(), nullptr);
        ASSERT_TRUE(editor->isOpen());
        editor->idle();
        // X destroys child windows along with their parent, so the editor's window is gone while
        // the frame still exists.
        parent.destroy();
        if (idleBetween) {
            editor->invalid(CRect{0, 0, 400, 400});
            editor->idle();
        }
        // Leaves an area waiting to be painted when the frame closes. In the round without an
        // idle, closing is the first the frame does after its window went.
        editor->invalid(CRect{0, 0, 400, 400});
        editor->forget();
    }
}

}  // namespace
