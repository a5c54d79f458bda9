// The editor's child HWND: each paint draws into the premultiplied pixels
// of a 32-bit DIB section, which is then copied to the window; mouse
// messages go to the frame, with the mouse captured during a handled press.
// Its timer is a window timer, set anew at each turn for the client's next
// one; WM_TIMER comes on the window's own thread, which alone may destroy
// the window: another thread hands that over, with a bound. The turns paint
// the frames the client asks for themselves; WM_PAINT (and WM_PRINTCLIENT)
// paint what the system asks for.
#include <windows.h>

#include <mmsystem.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gui/platform_window.h"
#include "platform/gui/win32/gdiplus_context.h"
#include "platform/os/mutex.h"
#include "platform/os/no_throw.h"

namespace platform {

namespace {

LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The window class of this module: registered with the first window and kept
// until the module unloads (this object goes then), so that a window left to
// a thread that could not destroy it never stands in the way of the next.
class FrameClass {
public:
    ~FrameClass() {
        if (!name.empty()) {
            UnregisterClassA(name.c_str(), module);
        }
    }

    // The class's name; empty when it cannot be registered.
    const char* acquire(HMODULE owner) {
        std::lock_guard<std::mutex> lock(mutex);
        for (int attempt = 1; name.empty() && attempt <= kNames; ++attempt) {
            std::string candidate = "MorrowvantageEditorFrame";
            if (attempt > 1) {
                candidate += " " + std::to_string(attempt);
            }
            if (registerAs(candidate, owner)) {
                name = candidate;
                module = owner;
            }
        }
        return name.empty() ? nullptr : name.c_str();
    }

private:
    static constexpr int kNames = 8;

    static bool registerAs(const std::string& candidate, HMODULE owner) {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // A device context of its own: the frames painted outside WM_PAINT
        // get it without its making and release each time.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = FrameProcedure;
        windowClass.hInstance = owner;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = candidate.c_str();
        if (RegisterClassExA(&windowClass)) {
            return true;
        }
        // Left by an earlier load of this library at the same address, whose
        // window procedure may no longer be there; while a window of it
        // remains, the next name is tried.
        return GetLastError() == ERROR_CLASS_ALREADY_EXISTS &&
               UnregisterClassA(candidate.c_str(), owner) && RegisterClassExA(&windowClass);
    }

    platform::Mutex mutex;
    std::string name;
    HMODULE module = nullptr;
};

FrameClass frameClass;

// Work handed to a window's thread by a private message that carries the
// request. A request is known while its sender waits; a message that comes
// after the sender stopped waiting finds it gone (or another request where
// it was, for another window) and does nothing.
constexpr UINT kRunWorkMessage = WM_USER + 1;
constexpr UINT kHandOffMs = 1000;

struct HandedWork {
    enum class State { Waiting, Running, Done };
    HWND window;
    const std::function<void()>* work;
    State state = State::Waiting;
};

platform::Mutex handOffMutex;
std::vector<HandedWork*> handedWork;

bool Known(HandedWork* request) {
    return std::find(handedWork.begin(), handedWork.end(), request) != handedWork.end();
}

// On the window's thread.
void RunHandedWork(HWND window, HandedWork* request) {
    {
        std::lock_guard<std::mutex> lock(handOffMutex);
        if (!Known(request) || request->window != window ||
            request->state != HandedWork::State::Waiting) {
            return;
        }
        request->state = HandedWork::State::Running;
    }
    NoThrow([&] { (*request->work)(); });
    std::lock_guard<std::mutex> lock(handOffMutex);
    request->state = HandedWork::State::Done;
}

// SMTO_NORMAL: this thread still answers what is sent to its own windows
// while it waits, in case the window's thread needs it meanwhile. A thread
// that has not read its messages for some seconds is not waited for.
bool HandOff(HWND window, const std::function<void()>& work) {
    HandedWork request{window, &work};
    {
        std::lock_guard<std::mutex> lock(handOffMutex);
        handedWork.push_back(&request);
    }
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(window, kRunWorkMessage, 0, reinterpret_cast<LPARAM>(&request),
                        SMTO_NORMAL | SMTO_ABORTIFHUNG, kHandOffMs, &ignored);
    std::unique_lock<std::mutex> lock(handOffMutex);
    // Taken just as the wait ended: it finishes.
    while (request.state == HandedWork::State::Running) {
        lock.unlock();
        Sleep(1);
        lock.lock();
    }
    handedWork.erase(std::find(handedWork.begin(), handedWork.end(), &request));
    return request.state == HandedWork::State::Done;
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

// The window and what its procedure uses. When another thread lets the
// window go while its own thread handles a message of it, this outlives its
// owner: the last message out frees it.
class WindowCore {
public:
    explicit WindowCore(WindowClient& client) : client(client), module(win32::OwnModule()) {}

    ~WindowCore() {
        if (buffer) {
            DeleteObject(buffer);
        }
    }

    // The owner's end: nothing reaches the client from here on. True when
    // no message of the window is being handled, and this can go now.
    bool letGo() {
        stopTimer();
        if (window) {
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            if (onOwnThread()) {
                destroy();
            } else {
                leaveToItsThread();
            }
        }
        std::lock_guard<std::mutex> lock(useMutex);
        ownerGone = true;
        return messagesInHand == 0;
    }

    // Around each message the window procedure hands on; leave is true when
    // the owner has gone meanwhile and this can go now.
    void enter() {
        std::lock_guard<std::mutex> lock(useMutex);
        ++messagesInHand;
    }
    bool leave() {
        std::lock_guard<std::mutex> lock(useMutex);
        return --messagesInHand == 0 && ownerGone;
    }

    bool create(HWND parent, int width, int height) {
        const char* className = frameClass.acquire(module);
        if (!session.started() || !className) {
            return false;
        }
        CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parent,
                        nullptr, module, this);
        return window != nullptr;
    }

    // While the timer runs, an area invalidated on the window's thread while
    // it is shown waits for the next turn, which paints it straight into the
    // window: the system's invalidation, WM_PAINT and BeginPaint cost more
    // than the paint itself under wine. Otherwise the system's WM_PAINT
    // brings it.
    void invalidate(const CRect& area) {
        if (!window || area.isEmpty()) {
            return;
        }
        RECT rect{static_cast<LONG>(std::floor(area.left)), static_cast<LONG>(std::floor(area.top)),
                  static_cast<LONG>(std::ceil(area.right)),
                  static_cast<LONG>(std::ceil(area.bottom))};
        if (timing && onOwnThread() && shown()) {
            UnionRect(&invalidArea, &invalidArea, &rect);
        } else {
            InvalidateRect(window, &rect, FALSE);
        }
    }

    void startTimer() {
        if (timing || !window) {
            return;
        }
        timing = true;
        turnsAtFramePace(true);
        SetTimer(window, kTimerId, 0, nullptr);
    }

    void stopTimer() {
        if (!timing) {
            return;
        }
        if (window) {
            KillTimer(window, kTimerId);
            // No turn comes for it now: the system's paint does.
            if (!IsRectEmpty(&invalidArea)) {
                InvalidateRect(window, &invalidArea, FALSE);
                invalidArea = RECT{};
            }
        }
        turnsAtFramePace(false);
        timing = false;
    }

    void* handle() const { return window; }

    bool runOnOwnThread(const std::function<void()>& work) {
        if (!window || onOwnThread()) {
            work();
            return true;
        }
        return HandOff(window, work);
    }

    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        switch (message) {
            case WM_ERASEBKGND:
                return 1;  // every paint covers its area
            case WM_PAINT: {
                resumeTurnsIfShown();
                PAINTSTRUCT paint;
                HDC target = BeginPaint(window, &paint);
                if (target) {
                    paintInto(target, paint.rcPaint);
                    forgetInvalidAreaIn(paint.rcPaint);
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
                    turn();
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
    bool onOwnThread() const {
        return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
    }

    void destroy() {
        if (GetCapture() == window) {
            ReleaseCapture();
        }
        DestroyWindow(window);
    }

    // Its thread did not take the close in time (it is blocked, say): from
    // now on the window answers every message with the system's default,
    // never this module's code, and closes itself once its thread reads
    // its messages again. Its timer goes with it.
    void leaveToItsThread() {
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcA));
        PostMessageA(window, WM_CLOSE, 0, 0);
    }

    // Neither the window nor an ancestor hidden, nor the top-level window
    // minimized.
    bool shown() const {
        return IsWindowVisible(window) && !IsIconic(GetAncestor(window, GA_ROOT));
    }

    // While not shown the client gets no turns, so its frame timer asks for
    // no frame: the window looks again now and then, and the paint that
    // comes when it is shown brings the turns back.
    void turn() {
        if (!shown()) {
            turnsAtFramePace(false);
            SetTimer(window, kTimerId, kHiddenTurnMs, nullptr);
            return;
        }
        turnsAtFramePace(true);
        TimerTurn next = client.timerTurn();
        // Counted from now, not from the paint's end. A turn that did not
        // get the lock leaves the paint, which would wait for it, to the next.
        SetTimer(window, kTimerId, static_cast<UINT>(next.nextInMs), nullptr);
        if (next.ran) {
            paintInvalidArea();
        }
    }

    // What was invalidated since, straight into the window's own device
    // context.
    void paintInvalidArea() {
        if (IsRectEmpty(&invalidArea)) {
            return;
        }
        RECT area = invalidArea;
        invalidArea = RECT{};
        HDC target = GetDC(window);
        if (target) {
            paintInto(target, area);
            ReleaseDC(window, target);
        }
    }

    // A paint of the system's that covered it.
    void forgetInvalidAreaIn(const RECT& painted) {
        RECT covered;
        UnionRect(&covered, &painted, &invalidArea);
        if (EqualRect(&covered, &painted)) {
            invalidArea = RECT{};
        }
    }

    void resumeTurnsIfShown() {
        if (timing && !framePace && shown()) {
            SetTimer(window, kTimerId, 0, nullptr);
        }
    }

    // Window timers fire on the system's timer ticks, 15.6 ms apart unless
    // a program asks for finer ones: a turn due in 35 ms would come after
    // 47. One millisecond while the editor's turns run at its frames' pace.
    void turnsAtFramePace(bool fine) {
        if (fine == framePace) {
            return;
        }
        if (fine) {
            timeBeginPeriod(1);
        } else {
            timeEndPeriod(1);
        }
        framePace = fine;
    }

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
    static constexpr UINT_PTR kTimerId = 1;
    static constexpr UINT kHiddenTurnMs = 250;
    bool timing = false;
    bool framePace = false;
    platform::Mutex useMutex;
    int messagesInHand = 0;
    bool ownerGone = false;
    HWND window = nullptr;
    RECT invalidArea{};
    HBITMAP buffer = nullptr;
    void* bufferBits = nullptr;
    int bufferWidth = 0;
    int bufferHeight = 0;
};

// What the frame owns.
class ChildWindow : public Window {
public:
    explicit ChildWindow(WindowClient& client) : core(new WindowCore(client)) {}
    ~ChildWindow() override {
        if (core->letGo()) {
            delete core;
        }
    }
    ChildWindow(const ChildWindow&) = delete;
    ChildWindow& operator=(const ChildWindow&) = delete;

    bool create(HWND parent, int width, int height) { return core->create(parent, width, height); }
    void invalidate(const CRect& area) override { core->invalidate(area); }
    // The host's message loop delivers paints and input on Windows.
    void idle() override {}
    void startTimer() override { core->startTimer(); }
    void stopTimer() override { core->stopTimer(); }
    void* handle() const override { return core->handle(); }
    bool runOnOwnThread(const std::function<void()>& work) override {
        return core->runOnOwnThread(work);
    }

private:
    WindowCore* core;
};

LRESULT CALLBACK FrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* owner = static_cast<WindowCore*>(create->lpCreateParams);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        owner->adopt(window);
    }
    if (message == kRunWorkMessage) {
        // The work may destroy the window and its owner.
        RunHandedWork(window, reinterpret_cast<HandedWork*>(lParam));
        return 0;
    }
    auto* owner = reinterpret_cast<WindowCore*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!owner) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        owner->forgetWindow();
        return DefWindowProcA(window, message, wParam, lParam);
    }
    owner->enter();
    LRESULT result =
        NoThrow<LRESULT>(0, [&] { return owner->handleMessage(message, wParam, lParam); });
    if (owner->leave()) {
        delete owner;
    }
    return result;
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
