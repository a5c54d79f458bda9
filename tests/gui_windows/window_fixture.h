// What the window tests add to the host window of tools/os: its place and
// handle as they use them, and a count of a window's paints.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "tools/os/host_window.h"

namespace mv::test {

// A host window where the tests' editors open, named by its HWND.
class ParentWindow : public mv::host::HostWindow {
public:
    ParentWindow(int x = 100, int y = 100, int width = 500, int height = 440)
        : HostWindow(x, y, width, height) {}
    HWND hwnd() const { return static_cast<HWND>(handle()); }
};

// Counts the WM_PAINT messages a window receives, by subclassing it.
class PaintCounter {
public:
    explicit PaintCounter(HWND window) : window(window) {
        SetPropA(window, kProperty, this);
        original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
    }
    ~PaintCounter() {
        if (IsWindow(window)) {
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
            RemovePropA(window, kProperty);
        }
    }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    int paints() const { return count; }

private:
    static constexpr const char* kProperty = "MvPaintCounter";

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<PaintCounter*>(GetPropA(window, kProperty));
        if (message == WM_PAINT) {
            ++self->count;
        }
        WNDPROC next = self->original;
        if (message == WM_NCDESTROY) {
            // The window goes: hand it back before its last message.
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(next));
            RemovePropA(window, kProperty);
        }
        return CallWindowProcA(next, window, message, wParam, lParam);
    }

    HWND window;
    WNDPROC original = nullptr;
    int count = 0;
};

// The editor's window: a child of the host's, 400 × 400 at its top-left corner.
inline void ExpectEditorPlace(HWND child, HWND parent) {
    RECT client;
    ASSERT_TRUE(GetClientRect(child, &client));
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 400);
    POINT origin{0, 0};
    MapWindowPoints(child, parent, &origin, 1);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
}

}  // namespace mv::test
