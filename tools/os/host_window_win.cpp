#include "tools/os/host_window.h"

#include <windows.h>

namespace mv::host {

namespace {

constexpr const char* kClassName = "MvHostWindow";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

HWND Hwnd(void* handle) {
    return static_cast<HWND>(handle);
}

}  // namespace

HostWindow::HostWindow(int left, int top, int width, int height) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);  // fails harmlessly when it exists
    // The size asked for is the inside; the frame and title come around it.
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
    handle_ = CreateWindowExA(0, kClassName, "host", kStyle, left, top, outer.right - outer.left,
                              outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleA(nullptr),
                              nullptr);
    PumpEvents(20);  // shown and settled before an editor opens in it
}

HostWindow::~HostWindow() {
    if (handle_ != nullptr && IsWindow(Hwnd(handle_))) DestroyWindow(Hwnd(handle_));
}

void HostWindow::destroy() {
    if (handle_ == nullptr) return;
    DestroyWindow(Hwnd(handle_));
    handle_ = nullptr;
    PumpEvents(10);
}

void HostWindow::setShown(bool shown) {
    if (handle_ == nullptr) return;
    ShowWindow(Hwnd(handle_), shown ? SW_SHOWNOACTIVATE : SW_HIDE);
}

std::vector<void*> HostWindow::children() const {
    std::vector<void*> found;
    if (handle_ == nullptr) return found;
    // GetWindow walks from the top of the stack.
    for (HWND child = GetWindow(Hwnd(handle_), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        found.insert(found.begin(), child);
    return found;
}

void PumpEvents(int milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        const DWORD waited = GetTickCount() - start;
        if (waited >= static_cast<DWORD>(milliseconds)) return;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(milliseconds) - waited,
                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

WindowPlace PlaceOf(void* window) {
    WindowPlace place;
    RECT client;
    if (!IsWindow(Hwnd(window)) || !GetClientRect(Hwnd(window), &client)) return place;
    POINT origin{0, 0};
    MapWindowPoints(Hwnd(window), GetParent(Hwnd(window)), &origin, 1);
    place = WindowPlace{origin.x, origin.y, client.right, client.bottom};
    return place;
}

WindowPixels CaptureWindow(void* window, CaptureFrom from) {
    const WindowPlace place = PlaceOf(window);
    return CaptureArea(window, 0, 0, place.width, place.height, from);
}

WindowPixels CaptureArea(void* window, int x, int y, int width, int height, CaptureFrom from) {
    WindowPixels captured;
    const WindowPlace place = PlaceOf(window);
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > place.width ||
        y + height > place.height)
        return captured;
    // The whole inside goes into a 32-bit top-down bitmap: a window paints
    // all of it for WM_PRINTCLIENT.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = place.width;
    info.bmiHeader.biHeight = -place.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return captured;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    // A colour no paint makes, so that pixels left unpainted show.
    RECT all{0, 0, place.width, place.height};
    HBRUSH marker = CreateSolidBrush(RGB(1, 2, 3));
    FillRect(dc, &all, marker);
    DeleteObject(marker);
    if (from == CaptureFrom::Paint) {
        SendMessageA(Hwnd(window), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    } else {
        HDC windowDC = GetDC(Hwnd(window));
        BitBlt(dc, 0, 0, place.width, place.height, windowDC, 0, 0, SRCCOPY);
        ReleaseDC(Hwnd(window), windowDC);
    }
    GdiFlush();
    // BI_RGB words are 0x00RRGGBB already.
    const auto* words = static_cast<const std::uint32_t*>(bits);
    captured.width = width;
    captured.height = height;
    captured.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = y; row < y + height; ++row) {
        const std::uint32_t* line =
            words + static_cast<std::size_t>(row) * static_cast<std::size_t>(place.width);
        for (int column = x; column < x + width; ++column)
            captured.pixels.push_back(line[column] & 0xFFFFFFu);
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return captured;
}

}  // namespace mv::host
