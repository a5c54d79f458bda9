// The frame's child window in a host window of the test's own, in this
// process: where it is, what its paints show, how real input reaches the
// view and what happens when it or its parent goes. The same checks on X11
// and on Win32; the window system's events are handled by the frame's idle
// (X11) and the host's event loop (Win32), so the tests run both.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/gui/null_window_client.h"
#include "tests/gui/recording_view.h"

namespace {

using mv::host::CaptureFrom;
using mv::host::CaptureWindow;
using mv::host::HostWindow;
using mv::host::PumpEvents;
using namespace mv::test;

bool Exists(void* window) {
    return mv::host::PlaceOf(window).x != -1;
}

class FrameWindow : public FrameInHostWindow {
protected:
    void SetUp() override {
        FrameInHostWindow::SetUp();
        pointer = std::make_unique<Pointer>(child);
    }
    // Input made with the pointer has reached the view.
    void deliver() { pointer->deliver(*frame, record.mouse); }

    std::unique_ptr<Pointer> pointer;
};

TEST_F(FrameWindow, IsAChildAtTheTopLeftOfItsParent) {
    std::vector<void*> children = parent.children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], child);
    mv::host::WindowPlace place = mv::host::PlaceOf(child);
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 0);
    EXPECT_EQ(place.width, 400);
    EXPECT_EQ(place.height, 400);

    frame.reset();
    EXPECT_TRUE(parent.children().empty());
    EXPECT_FALSE(Exists(child));
}

TEST_F(FrameWindow, PaintsWhatTheViewDrawsOverBlack) {
    EXPECT_GE(record.paints, 1) << "the first paint comes with the window";
    for (CaptureFrom how : {CaptureFrom::Paint, CaptureFrom::Screen}) {
        mv::host::WindowPixels shot = CaptureWindow(child, how);
        ASSERT_EQ(shot.width, 400);
        SCOPED_TRACE(how == CaptureFrom::Paint ? "painted" : "shown");
        EXPECT_EQ(shot.at(10, 20), 0xFF0000u);  // red, top-down, in the right byte order
        EXPECT_EQ(shot.at(29, 39), 0xFF0000u);
        EXPECT_EQ(shot.at(30, 40), 0u);
        EXPECT_EQ(shot.at(9, 20), 0u);
        EXPECT_EQ(shot.at(0, 0), 0u);
        EXPECT_EQ(shot.at(399, 399), 0u);
    }
}

TEST_F(FrameWindow, InvalidationPaintsLaterFromTheEventLoop) {
    int before = record.paints;
    HandleEvents(*frame);
    EXPECT_EQ(record.paints, before) << "nothing to paint";
    frame->invalid(CRect{0, 0, 50, 50});
    EXPECT_EQ(record.paints, before) << "no paint inside invalid()";
    HandleEvents(*frame);
    EXPECT_EQ(record.paints, before + 1);
    frame->invalid(CRect{});  // empty: nothing to paint
    HandleEvents(*frame, 30);
    EXPECT_EQ(record.paints, before + 1);
}

// Only the invalid area is painted anew: the view's new colour shows inside
// it, the old one outside, with the border exactly between pixels.
TEST_F(FrameWindow, RepaintsJustTheInvalidArea) {
    record.square = CColor{0, 255, 0, 255};
    frame->invalid(CRect{0, 0, 15, 25});
    HandleEvents(*frame);
    mv::host::WindowPixels shot = CaptureWindow(child, CaptureFrom::Screen);
    ASSERT_EQ(shot.width, 400);
    EXPECT_EQ(shot.at(10, 20), 0x00FF00u);
    EXPECT_EQ(shot.at(14, 24), 0x00FF00u);
    EXPECT_EQ(shot.at(15, 24), 0xFF0000u);
    EXPECT_EQ(shot.at(14, 25), 0xFF0000u);
    EXPECT_EQ(shot.at(29, 39), 0xFF0000u);

    frame->invalid(kEditorSize);
    HandleEvents(*frame);
    shot = CaptureWindow(child, CaptureFrom::Screen);
    EXPECT_EQ(shot.at(29, 39), 0x00FF00u);
    EXPECT_EQ(shot.at(300, 300), 0u);
}

// A real press, a drag out of the window (and of its parent) and a release
// there: the capture keeps them all coming, in order; after the release
// moves outside reach the view no more.
TEST_F(FrameWindow, ACapturedDragOutsideTheWindowArrivesInOrder) {
    pointer->moveTo(50, 60);
    pointer->press();
    pointer->moveTo(-30, 70);
    pointer->moveTo(-40, 420);
    pointer->release();
    deliver();

    // From the press on; the moves that led to it do not count.
    auto press = std::find_if(record.mouse.begin(), record.mouse.end(),
                              [](const MouseEvent& e) { return e.kind == 'd'; });
    const std::vector<MouseEvent> got(press, record.mouse.end());
    ASSERT_GE(got.size(), 4u) << Describe(record.mouse);
    EXPECT_EQ(got.front().kind, 'd') << Describe(got);
    EXPECT_EQ(got.front().where.x, 50);
    EXPECT_EQ(got.front().where.y, 60);
    EXPECT_EQ(got.front().buttons, kLButton);
    EXPECT_EQ(got.back().kind, 'u') << Describe(got);
    EXPECT_EQ(got.back().where.x, -40);
    EXPECT_EQ(got.back().where.y, 420);
    EXPECT_EQ(got.back().buttons, kLButton);

    // Between them only moves with the button held, through the two points
    // in order.
    std::vector<std::pair<int, int>> path;
    for (std::size_t i = 1; i + 1 < got.size(); ++i) {
        ASSERT_EQ(got[i].kind, 'm') << Describe(got);
        EXPECT_EQ(got[i].buttons, kLButton) << Describe(got);
        std::pair<int, int> at{int(got[i].where.x), int(got[i].where.y)};
        if (path.empty() || path.back() != at) path.push_back(at);
    }
    EXPECT_EQ(path, (std::vector<std::pair<int, int>>{{-30, 70}, {-40, 420}})) << Describe(got);

    record.mouse.clear();
    pointer->moveTo(-45, 420);
    pointer->moveTo(60, 60);  // back inside, where moves arrive again
    deliver();
    for (const MouseEvent& e : record.mouse) {
        EXPECT_GE(e.where.x, 0) << Describe(record.mouse);
    }
}

// A press the view does not take does not hold on to the mouse.
TEST_F(FrameWindow, AnUnhandledPressDoesNotCapture) {
    record.answer = kMouseEventNotHandled;
    pointer->moveTo(50, 60);
    pointer->press();
    deliver();  // the view answers before the hand moves on
    pointer->moveTo(-30, 70);
    pointer->release();
    pointer->moveTo(60, 60);
    deliver();
    for (const MouseEvent& e : record.mouse) {
        EXPECT_FALSE(e.kind == 'u' || e.where.x < 0) << Describe(record.mouse);
    }
}

TEST_F(FrameWindow, NothingReachesTheViewOnceTheFrameIsGone) {
    frame->invalid(kEditorSize);
    int paints = record.paints;
    frame.reset();
    EXPECT_FALSE(Exists(child));
    PumpEvents(50);
    EXPECT_EQ(record.paints, paints);
}

// Hosts may destroy their window before they close the editor, with or
// without an idle in between.
TEST(FrameWindows, OutliveTheirParentWindow) {
    for (bool idleBetween : {true, false}) {
        SCOPED_TRACE(idleBetween);
        HostWindow parent(mv::test::kHostLeft, mv::test::kHostTop, 400, 400);
        ASSERT_TRUE(parent.ok());
        Record record;
        FramePtr frame = OpenFrame(parent.handle(), record);
        ASSERT_TRUE(frame->isOpen());
        void* child = frame->getSystemWindow();
        HandleEvents(*frame);
        parent.destroy();
        EXPECT_FALSE(Exists(child));
        if (idleBetween) {
            frame->invalid(kEditorSize);
            HandleEvents(*frame);
        }
        frame->invalid(kEditorSize);
    }
}

TEST(FrameWindows, SeveralAtOnceAndOneAfterAnother) {
    HostWindow first(100, 100, 500, 440), second(650, 100, 500, 440);
    ASSERT_TRUE(first.ok() && second.ok());
    Record one, two, three;
    FramePtr a = OpenFrame(first.handle(), one);
    FramePtr b = OpenFrame(second.handle(), two);
    ASSERT_TRUE(a->isOpen() && b->isOpen());
    HandleEvents(*a);
    HandleEvents(*b);
    a.reset();  // what the windows share stays while b's window lives
    int paints = two.paints;
    b->invalid(kEditorSize);
    HandleEvents(*b);
    EXPECT_EQ(two.paints, paints + 1);
    b.reset();
    FramePtr c = OpenFrame(first.handle(), three);
    ASSERT_TRUE(c->isOpen());
    HandleEvents(*c);
    EXPECT_GE(three.paints, 1);
    EXPECT_EQ(CaptureWindow(c->getSystemWindow()).at(15, 25), 0xFF0000u);
}

TEST(FrameWindows, NoWindowForAParentThatIsNone) {
    mv::test::NullWindowClient client;
    EXPECT_EQ(platform::CreateChildWindow(mv::test::BogusWindow(), 400, 400, client), nullptr);
    Record record;
    FramePtr bad = OpenFrame(mv::test::BogusWindow(), record);
    EXPECT_FALSE(bad->isOpen());
    bad->idle();

    void* gone = nullptr;
    {
        HostWindow closed(mv::test::kHostLeft, mv::test::kHostTop, 100, 100);
        ASSERT_TRUE(closed.ok());
        gone = closed.handle();
    }
    EXPECT_EQ(platform::CreateChildWindow(gone, 400, 400, client), nullptr);
    FramePtr frame = OpenFrame(gone, record);
    EXPECT_FALSE(frame->isOpen());
    EXPECT_EQ(frame->getSystemWindow(), nullptr);
}

}  // namespace
