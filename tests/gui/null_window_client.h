// A window client that takes every press and does nothing, for the tests
// that only ask whether a window is made at all.
#pragma once

#include "platform/gui/platform_window.h"

namespace mv::test {

struct NullWindowClient : platform::WindowClient {
    void paint(CDrawContext&, const CRect&) override {}
    CMouseEventResult mouseDown(CPoint, std::int32_t) override { return kMouseEventHandled; }
    void mouseUp(CPoint, std::int32_t) override {}
    void mouseMoved(CPoint, std::int32_t) override {}
    platform::TimerTurn timerTurn() override { return {}; }
};

}  // namespace mv::test
