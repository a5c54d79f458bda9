// What the window tests need of Win32: a host-like parent window, a message
// pump, a capture of a window's client pixels and a count of its paints.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace mv::test {

// Handles the messages of this thread for about that long.
inline void Pump(DWORD milliseconds) {
    DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(2);
    } while (GetTickCount() - start < milliseconds);
}

// A visible top-level window standing in for the host's editor window.
class ParentWindow {
public:
    ParentWindow(int x = 100, int y = 100, int width = 500, int height = 480) {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "MvTestHostWindow";
        RegisterClassA(&windowClass);  // fails harmlessly when it exists
        window = CreateWindowExA(0, "MvTestHostWindow", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x,
                                 y, width, height, nullptr, nullptr, GetModuleHandleA(nullptr),
                                 nullptr);
        Pump(20);
    }
    ~ParentWindow() {
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
    }
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;

    HWND handle() const { return window; }
    void destroy() {
        DestroyWindow(window);
        Pump(10);
    }

private:
    HWND window = nullptr;
};

// A window's client area as 0x00RRGGBB words, top row first.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] &
               0xFFFFFF;
    }
};

// The client area as the window paints it for WM_PRINTCLIENT (how
// PrintWindow asks), or read back from the window's own DC.
enum class CaptureBy { PrintClient, WindowDC };

inline Capture CaptureClient(HWND window, CaptureBy how = CaptureBy::PrintClient) {
    Capture capture;
    RECT client;
    if (!GetClientRect(window, &client)) {
        return capture;
    }
    capture.width = client.right;
    capture.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = capture.width;
    info.bmiHeader.biHeight = -capture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // A colour no paint makes, so that unpainted pixels show.
    RECT all{0, 0, capture.width, capture.height};
    HBRUSH marker = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dc, &all, marker);
    DeleteObject(marker);
    if (how == CaptureBy::PrintClient) {
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    } else {
        HDC windowDC = GetDC(window);
        BitBlt(dc, 0, 0, capture.width, capture.height, windowDC, 0, 0, SRCCOPY);
        ReleaseDC(window, windowDC);
    }
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    capture.pixels.assign(words, words + capture.width * capture.height);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return capture;
}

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

}  // namespace mv::test
