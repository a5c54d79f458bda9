// A count of the paints a Win32 window receives, for the tests that need
// to know whether it painted.
#pragma once

#include <windows.h>

#include <chrono>

namespace mv::test {

// Counts the paints a window shows while it handles its messages, and the
// time their handling takes, and its timer's messages, by subclassing it:
// each WM_PAINT, and each timer message during which the window painted
// (the editor paints its frames in its timer's turns).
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

    // A pixel the editor never paints white, set white before a timer
    // message: a paint during it shows as the window's own pixels coming
    // back over it. MarkProbe is false when the window shows nothing
    // (hidden, say).
    static constexpr int kProbeX = 390;
    static constexpr int kProbeY = 200;
    static constexpr COLORREF kProbeWhite = RGB(255, 255, 255);

    static bool MarkProbe(HWND window) {
        HDC dc = GetDC(window);
        if (!dc) {
            return false;
        }
        const bool marked = SetPixelV(dc, kProbeX, kProbeY, kProbeWhite) &&
                            GetPixel(dc, kProbeX, kProbeY) == kProbeWhite;
        ReleaseDC(window, dc);
        return marked;
    }

    static bool ProbePaintedOver(HWND window) {
        HDC dc = GetDC(window);
        if (!dc) {
            return false;
        }
        const COLORREF shown = GetPixel(dc, kProbeX, kProbeY);
        ReleaseDC(window, dc);
        return shown != CLR_INVALID && shown != kProbeWhite;
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<PaintCounter*>(GetPropA(window, kProperty));
        WNDPROC next = self->original;
        if (message == WM_PAINT || message == WM_TIMER) {
            self->timers += message == WM_TIMER;
            const bool marked = message == WM_TIMER && MarkProbe(window);
            const auto start = std::chrono::steady_clock::now();
            LRESULT result = CallWindowProcA(next, window, message, wParam, lParam);
            const auto took = std::chrono::steady_clock::now() - start;
            if (message == WM_PAINT || (marked && ProbePaintedOver(window))) {
                ++self->count;
                self->painting += took;
            }
            return result;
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
