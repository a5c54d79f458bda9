// A count of the paints a Win32 window receives, for the tests that need
// to know whether it painted.
#pragma once

#include <windows.h>

#include <chrono>

namespace mv::test {

// Counts the WM_PAINT messages a window receives, and the time their
// handling takes, and its timer's messages, by subclassing it.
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
    int timerMessages() const { return timers; }
    double millisecondsPainting() const { return painting.count(); }

private:
    static constexpr const char* kProperty = "MvPaintCounter";

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<PaintCounter*>(GetPropA(window, kProperty));
        WNDPROC next = self->original;
        if (message == WM_PAINT) {
            ++self->count;
            const auto start = std::chrono::steady_clock::now();
            LRESULT result = CallWindowProcA(next, window, message, wParam, lParam);
            self->painting += std::chrono::steady_clock::now() - start;
            return result;
        }
        if (message == WM_TIMER) {
            ++self->timers;
        }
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
    int timers = 0;
    std::chrono::duration<double, std::milli> painting{0};
};

}  // namespace mv::test
