// The editor's child HWND: WM_PAINT (and WM_PRINTCLIENT) draw into the
// premultiplied pixels of a 32-bit DIB section, which is then copied to the
// window; mouse
// messages go to the frame, with the mouse captured during a handled press.
// Its timer is a window timer, set anew at each turn for the client's next
// one; WM_TIMER comes on the window's own thread.
#include <windows.h>

#include <mmsystem.h>
#include <windowsx.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/gui/platform_window.h"
#include "platform/gui/win32/gdiplus_context.h"
#include "platform/os/mutex.h"
#include "platform/os/no_throw.h"

namespace platform {

namespace {

constexpr char kClassName[] = "MorrowvantageEditorFrame";

// The window class of this module, registered while any window of it exists.
platform::Mutex classMutex;
int classUsers = 0;

LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool AcquireClass(HMODULE module) {
    std::lock_guard<std::mutex> lock(classMutex);
    if (classUsers == 0) {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = FrameProcedure;
        windowClass.hInstance = module;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        if (!RegisterClassExA(&windowClass)) {
            // Left behind by an earlier load of this library, whose window
            // procedure may no longer be where it was.
            if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS ||
                !UnregisterClassA(kClassName, module) || !RegisterClassExA(&windowClass)) {
                return false;
            }
        }
    }
    ++classUsers;
    return true;
}

void ReleaseClass(HMODULE module) {
    std::lock_guard<std::mutex> lock(classMutex);
    if (--classUsers == 0) {
        UnregisterClassA(kClassName, module);
    }
}

// Button and modifier bits of a mouse message.
std::int32_t ButtonsOf(WPARAM keys) {
    std::int32_t buttons = 0;
    if (keys & MK_LBUTTON) buttons |= kLButton;
    if (keys & MK_MBUTTON) buttons |= kMButton;
    if (keys & MK_RBUTTON) buttons |= kRButton;
    if (keys & MK_SHIFT) buttons |= kShift;
    if (keys & MK_CONTROL) buttons |= kControl;
    if (GetKeyState(VK_MENU) < 0) buttons |= kAlt;
    return buttons;
}

// Signed: while the mouse is captured, positions left of or above the window
// are negative.
CPoint PointOf(LPARAM position) {
    return CPoint{static_cast<double>(GET_X_LPARAM(position)),
                  static_cast<double>(GET_Y_LPARAM(position))};
}

// A top-down 32-bit bitmap of that size.
BITMAPINFO BufferInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

class ChildWindow : public Window {
public:
    explicit ChildWindow(WindowClient& client) : client(client), module(win32::OwnModule()) {}

    ~ChildWindow() override {
        stopTimer();
        if (window) {
            // Nothing reaches the client from here on.
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            if (GetCapture() == window) {
                ReleaseCapture();
            }
            DestroyWindow(window);
            window = nullptr;
        }
        if (buffer) {
            DeleteObject(buffer);
        }
        if (classHeld) {
            ReleaseClass(module);
        }
    }

    bool create(HWND parent, int width, int height) {
        if (!session.started() || !AcquireClass(module)) {
            return false;
        }
        classHeld = true;
        CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent,
                        nullptr, module, this);
        return window != nullptr;
    }

    void invalidate(const CRect& area) override {
        if (!window || area.isEmpty()) {
            return;
        }
        RECT rect{static_cast<LONG>(std::floor(area.left)), static_cast<LONG>(std::floor(area.top)),
                  static_cast<LONG>(std::ceil(area.right)),
                  static_cast<LONG>(std::ceil(area.bottom))};
        InvalidateRect(window, &rect, FALSE);
    }

    // The host's message loop delivers paints and input on Windows.
    void idle() override {}

    void startTimer() override {
        if (timing || !window) {
            return;
        }
        // Window timers fire on the system's timer ticks, 15.6 ms apart
        // unless a program asks for finer ones: a turn due in 35 ms would
        // come after 47. One millisecond while the editor runs.
        timing = true;
        timeBeginPeriod(1);
        SetTimer(window, kTimerId, 0, nullptr);
    }

    void stopTimer() override {
        if (!timing) {
            return;
        }
        if (window) {
            KillTimer(window, kTimerId);
        }
        timeEndPeriod(1);
        timing = false;
    }

    void* handle() const override { return window; }

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_ERASEBKGND:
                return 1;  // every paint covers its area
            case WM_PAINT: {
                PAINTSTRUCT paint;
                HDC target = BeginPaint(window, &paint);
                if (target) {
                    paintInto(target, paint.rcPaint);
                }
                EndPaint(window, &paint);
                return 0;
            }
            case WM_PRINTCLIENT: {
                RECT all;
                GetClientRect(window, &all);
                paintInto(reinterpret_cast<HDC>(wParam), all);
                return 0;
            }
            case WM_LBUTTONDOWN:
                return press(wParam, lParam);
            case WM_MBUTTONDOWN:
                return press(wParam, lParam);
            case WM_RBUTTONDOWN:
                return press(wParam, lParam);
            case WM_LBUTTONUP:
                return release(kLButton, wParam, lParam);
            case WM_MBUTTONUP:
                return release(kMButton, wParam, lParam);
            case WM_RBUTTONUP:
                return release(kRButton, wParam, lParam);
            case WM_MOUSEMOVE:
                client.mouseMoved(PointOf(lParam), ButtonsOf(wParam));
                return 0;
            case WM_TIMER:
                if (wParam == kTimerId && timing) {
                    TimerTurn turn = client.timerTurn();
                    SetTimer(window, kTimerId, static_cast<UINT>(turn.nextInMs), nullptr);
                }
                return 0;
            default:
                return DefWindowProcA(window, message, wParam, lParam);
        }
    }

    // The system destroyed the window (with its parent, say).
    void forgetWindow() { window = nullptr; }
    void adopt(HWND made) { window = made; }

private:
    LRESULT press(WPARAM wParam, LPARAM lParam) {
        if (client.mouseDown(PointOf(lParam), ButtonsOf(wParam)) == kMouseEventHandled) {
            SetCapture(window);
        }
        return 0;
    }

    LRESULT release(std::int32_t button, WPARAM wParam, LPARAM lParam) {
        // The released button is not down any more; the view still hears which.
        client.mouseUp(PointOf(lParam), ButtonsOf(wParam) | button);
        if (!(wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) && GetCapture() == window) {
            ReleaseCapture();
        }
        return 0;
    }

    bool ensureBuffer(int width, int height) {
        if (buffer && width == bufferWidth && height == bufferHeight) {
            return true;
        }
        if (buffer) {
            DeleteObject(buffer);
            buffer = nullptr;
        }
        BITMAPINFO info = BufferInfo(width, height);
        buffer = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bufferBits, nullptr, 0);
        if (!buffer) {
            return false;
        }
        bufferWidth = width;
        bufferHeight = height;
        return true;
    }

    // Draws the area into the back buffer with a fresh context, then copies
    // it to the target.
    void paintInto(HDC target, const RECT& area) {
        RECT all;
        GetClientRect(window, &all);
        RECT part;
        if (!IntersectRect(&part, &area, &all) || !ensureBuffer(all.right, all.bottom)) {
            return;
        }
        GdiFlush();
        {
            CRect updateArea{static_cast<double>(part.left), static_cast<double>(part.top),
                             static_cast<double>(part.right), static_cast<double>(part.bottom)};
            win32::GdiplusDrawContext context(static_cast<std::uint8_t*>(bufferBits), bufferWidth,
                                              bufferHeight, bufferWidth * 4);
            context.clipToPixels(part.left, part.top, part.right, part.bottom);
            client.paint(context, updateArea);
            context.flush();
        }
        // Straight from the buffer's pixels: the buffer selected into a DC of
        // its own costs three times as much under wine. The source's y counts
        // from the bitmap's bottom row, top-down or not.
        BITMAPINFO info = BufferInfo(bufferWidth, bufferHeight);
        SetDIBitsToDevice(target, part.left, part.top, part.right - part.left,
                          part.bottom - part.top, part.left, bufferHeight - part.bottom, 0,
                          bufferHeight, bufferBits, &info, DIB_RGB_COLORS);
    }

    WindowClient& client;
    win32::GdiplusSession session;
    HMODULE module;
    bool classHeld = false;
    static constexpr UINT_PTR kTimerId = 1;
    bool timing = false;
    HWND window = nullptr;
    HBITMAP buffer = nullptr;
    void* bufferBits = nullptr;
    int bufferWidth = 0;
    int bufferHeight = 0;
};

LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* owner = static_cast<ChildWindow*>(create->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        owner->adopt(window);
    }
    auto* owner = reinterpret_cast<ChildWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!owner) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        owner->forgetWindow();
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return NoThrow<LRESULT>(0, [&] { return owner->handleMessage(message, wParam, lParam); });
}

}  // namespace

std::unique_ptr<Window> CreateChildWindow(void* parent, int width, int height,
                                          WindowClient& client) {
    auto parentWindow = static_cast<HWND>(parent);
    if (!parentWindow || !IsWindow(parentWindow) || width <= 0 || height <= 0) {
        return nullptr;
    }
    auto window = std::make_unique<ChildWindow>(client);
    if (!window->create(parentWindow, width, height)) {
        return nullptr;
    }
    return window;
}

}  // namespace platform
