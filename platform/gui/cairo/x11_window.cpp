// The editor's window on Linux: an X11 child window of the host's window on
// a display connection of its own. The host runs no event loop for it, so
// idle() reads its events; each paint draws into a cairo image surface (the
// back buffer) and copies the painted area to the window: through memory
// shared with the X server where it can reach ours (MIT-SHM), otherwise
// through the connection. A frame does not wait for the server's copy; the
// next one waits, if it must, before it draws. Its timer turns come from the process's pacing
// thread, which also wakes for the connection's events.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/gui/cairo/cairo_draw_context.h"
#include "platform/gui/cairo/pacing_thread.h"
#include "platform/gui/platform_window.h"
#include "platform/os/x11_error_trap.h"

namespace platform {

namespace {

std::int32_t Modifiers(unsigned int state) {
    std::int32_t buttons = 0;
    if (state & ShiftMask) buttons |= kShift;
    if (state & ControlMask) buttons |= kControl;
    if (state & Mod1Mask) buttons |= kAlt;
    return buttons;
}

// The button bit of an X button number; 0 for the wheel and extra buttons.
std::int32_t ButtonBit(unsigned int button) {
    switch (button) {
        case Button1:
            return kLButton;
        case Button2:
            return kMButton;
        case Button3:
            return kRButton;
        default:
            return 0;
    }
}

std::int32_t HeldButtons(unsigned int state) {
    std::int32_t buttons = 0;
    if (state & Button1Mask) buttons |= kLButton;
    if (state & Button2Mask) buttons |= kMButton;
    if (state & Button3Mask) buttons |= kRButton;
    return buttons;
}

CRect Union(const CRect& a, const CRect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return CRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

// Whether the back buffer's words (0xAARRGGBB, native endian) are pixels of
// this visual as they are, so that XPutImage can copy them unchanged.
bool TakesImageWords(Display* display, const XWindowAttributes& attributes) {
    const Visual* visual = attributes.visual;
    if (!visual || visual->c_class != TrueColor ||
        (attributes.depth != 24 && attributes.depth != 32) || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF) {
        return false;
    }
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool words = false;
    for (int i = 0; i < count; ++i) {
        words = words || (formats[i].depth == attributes.depth && formats[i].bits_per_pixel == 32);
    }
    if (formats) {
        XFree(formats);
    }
    return words;
}

// Memory for the back buffer that the X server maps too, so that showing
// the pixels copies them once in the server instead of through the
// connection. Unattached where the server lacks the extension or cannot
// reach this memory (a server on another machine).
class SharedPixels {
public:
    SharedPixels(Display* display, std::size_t bytes) : display(display) {
        if (!XShmQueryExtension(display)) {
            return;
        }
        segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (segment.shmid < 0) {
            return;
        }
        void* address = shmat(segment.shmid, nullptr, 0);
        if (address != reinterpret_cast<void*>(-1)) {
            segment.shmaddr = static_cast<char*>(address);
            segment.readOnly = True;
            X11ErrorTrap trap(display);
            attached = XShmAttach(display, &segment) && !trap.failed();
            if (!attached) {
                shmdt(address);
                segment.shmaddr = nullptr;
            }
        }
        // Freed once both sides have let go of it.
        shmctl(segment.shmid, IPC_RMID, nullptr);
    }
    ~SharedPixels() {
        if (attached) {
            X11ErrorTrap trap(display);
            XShmDetach(display, &segment);
        }
        if (segment.shmaddr) {
            shmdt(segment.shmaddr);
        }
    }
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;

    bool isAttached() const { return attached; }
    unsigned char* data() const { return reinterpret_cast<unsigned char*>(segment.shmaddr); }
    XShmSegmentInfo* info() { return &segment; }

private:
    Display* display;
    XShmSegmentInfo segment{};
    bool attached = false;
};

// A back buffer of width × height in the shared pixels, or of its own.
cairo_surface_t* BackBuffer(SharedPixels& shared, int width, int height) {
    if (!shared.isAttached()) {
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    return cairo_image_surface_create_for_data(
        shared.data(), CAIRO_FORMAT_ARGB32, width, height,
        cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width));
}

class X11Window : public Window, private PacedWindow {
public:
    X11Window(Display* display, ::Window window, const XWindowAttributes& attributes,
              WindowClient& client)
        : display(display),
          connectionNumber(ConnectionNumber(display)),
          window(window),
          width(attributes.width),
          height(attributes.height),
          client(client),
          shared(std::make_unique<SharedPixels>(
              display,
              static_cast<std::size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width)) *
                  static_cast<std::size_t>(height))),
          backBuffer(BackBuffer(*shared, width, height)),
          dirty{0, 0, static_cast<double>(width), static_cast<double>(height)} {
        if (TakesImageWords(display, attributes)) {
            // The usual case. It also keeps clear of cairo-xlib's shared
            // memory uploads, which leave a little behind per connection.
            gc = XCreateGC(display, window, 0, nullptr);
            image.width = width;
            image.height = height;
            image.format = ZPixmap;
            image.data = reinterpret_cast<char*>(cairo_image_surface_get_data(backBuffer));
            const std::uint16_t probe = 1;
            bool littleEndian = *reinterpret_cast<const unsigned char*>(&probe) == 1;
            image.byte_order = littleEndian ? LSBFirst : MSBFirst;
            image.bitmap_unit = 32;
            image.bitmap_bit_order = image.byte_order;
            image.bitmap_pad = 32;
            image.depth = attributes.depth;
            image.bytes_per_line = cairo_image_surface_get_stride(backBuffer);
            image.bits_per_pixel = 32;
            image.red_mask = 0xFF0000;
            image.green_mask = 0xFF00;
            image.blue_mask = 0xFF;
            XInitImage(&image);
            image.obdata = reinterpret_cast<char*>(shared->info());
            copyDone = XShmGetEventBase(display) + ShmCompletion;
        } else {
            windowSurface =
                cairo_xlib_surface_create(display, window, attributes.visual, width, height);
        }
    }

    ~X11Window() override {
        stopTimer();
        if (windowSurface) {
            // cairo's resources of the connection go before the connection.
            cairo_device_t* device =
                cairo_device_reference(cairo_surface_get_device(windowSurface));
            cairo_surface_destroy(windowSurface);
            cairo_device_finish(device);
            cairo_device_destroy(device);
        }
        if (gc) {
            XFreeGC(display, gc);
        }
        cairo_surface_destroy(backBuffer);
        shared.reset();  // while the connection is open
        {
            // Also takes in the errors of a last copy not waited for: the
            // host may have destroyed its window, and ours with it, first.
            X11ErrorTrap trap(display);
            if (alive) {
                XDestroyWindow(display, window);
            }
        }
        XCloseDisplay(display);
    }
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    void invalidate(const CRect& area) override {
        CRect clipped{std::max(area.left, 0.0), std::max(area.top, 0.0),
                      std::min(area.right, static_cast<double>(width)),
                      std::min(area.bottom, static_cast<double>(height))};
        if (!clipped.isEmpty()) {
            dirty = Union(dirty, clipped);
        }
    }

    void idle() override {
        XEvent event;
        while (alive && nextEvent(event)) {
            dispatch(event);
        }
        if (alive && !dirty.isEmpty()) {
            paint();
        }
    }

    void* handle() const override {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
    }

    void startTimer() override { paced = paced || StartPacing(*this); }

    void stopTimer() override {
        if (paced) {
            StopPacing(*this);
            paced = false;
        }
    }

private:
    int connection() const override { return connectionNumber; }
    TimerTurn turn() override { return client.timerTurn(); }

    // The next event that has come, if any. Read under a trap: the errors of
    // the last copy, which no one waited for, come in with the events.
    bool nextEvent(XEvent& event) {
        X11ErrorTrap trap(display, X11Answers::kLeftToTheNextTrap);
        if (XPending(display) == 0) {
            return false;
        }
        XNextEvent(display, &event);
        return true;
    }

    void dispatch(const XEvent& event) {
        switch (event.type) {
            case Expose: {
                const XExposeEvent& expose = event.xexpose;
                invalidate(CRect{static_cast<double>(expose.x), static_cast<double>(expose.y),
                                 static_cast<double>(expose.x + expose.width),
                                 static_cast<double>(expose.y + expose.height)});
                break;
            }
            case ButtonPress: {
                const XButtonEvent& press = event.xbutton;
                std::int32_t button = ButtonBit(press.button);
                if (!button) {
                    break;
                }
                CMouseEventResult result = client.mouseDown(
                    CPoint{static_cast<double>(press.x), static_cast<double>(press.y)},
                    button | HeldButtons(press.state) | Modifiers(press.state));
                if (result != kMouseEventHandled) {
                    // X grabbed the pointer for us on the press; not wanted.
                    // Waits until the server has let go, so that no move
                    // made after this press is still sent to the window.
                    X11ErrorTrap trap(display);
                    XUngrabPointer(display, press.time);
                }
                break;
            }
            case ButtonRelease: {
                const XButtonEvent& release = event.xbutton;
                std::int32_t button = ButtonBit(release.button);
                if (button) {
                    client.mouseUp(
                        CPoint{static_cast<double>(release.x), static_cast<double>(release.y)},
                        button | Modifiers(release.state));
                }
                break;
            }
            case MotionNotify: {
                const XMotionEvent& motion = event.xmotion;
                client.mouseMoved(
                    CPoint{static_cast<double>(motion.x), static_cast<double>(motion.y)},
                    HeldButtons(motion.state) | Modifiers(motion.state));
                break;
            }
            case DestroyNotify:
                if (event.xdestroywindow.window == window) {
                    alive = false;  // gone with the host's window
                }
                break;
            default:
                if (copying && event.type == copyDone && event.xany.serial >= copySerial) {
                    copying = false;  // the server has read the back buffer
                }
                break;
        }
    }

    void paint() {
        CRect area{std::floor(dirty.left), std::floor(dirty.top), std::ceil(dirty.right),
                   std::ceil(dirty.bottom)};
        dirty = CRect{};
        awaitTheLastCopy();
        {
            CairoDrawContext context(backBuffer);
            context.clipTo(area);
            client.paint(context, area);
        }
        cairo_surface_flush(backBuffer);
        show(area);
    }

    // The server reads the shared back buffer after the request that shows
    // it has returned. At the frame rate it has long finished when the next
    // paint comes, and said so; otherwise a round trip makes sure (a copy to
    // a window gone meanwhile answers with an error, not a completion).
    void awaitTheLastCopy() {
        if (copying) {
            X11ErrorTrap trap(display);
            copying = false;
        }
    }

    void show(const CRect& area) {
        if (gc) {
            // Sent, not waited for: an error reaches the next trap.
            X11ErrorTrap trap(display, X11Answers::kLeftToTheNextTrap);
            auto x = static_cast<int>(area.left);
            auto y = static_cast<int>(area.top);
            auto w = static_cast<unsigned>(area.getWidth());
            auto h = static_cast<unsigned>(area.getHeight());
            if (shared->isAttached()) {
                copySerial = NextRequest(display);
                XShmPutImage(display, window, gc, &image, x, y, x, y, w, h, True);
                copying = true;
            } else {
                XPutImage(display, window, gc, &image, x, y, x, y, w, h);
            }
            return;
        }
        cairo_t* cr = cairo_create(windowSurface);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, backBuffer, 0, 0);
        cairo_rectangle(cr, area.left, area.top, area.getWidth(), area.getHeight());
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(windowSurface);
    }

    Display* display;
    const int connectionNumber;
    ::Window window;
    int width;
    int height;
    WindowClient& client;
    std::unique_ptr<SharedPixels> shared;  // before the back buffer, which may live in it
    cairo_surface_t* backBuffer;
    GC gc = nullptr;                           // with image: XPutImage
    XImage image{};                            // over the back buffer's pixels
    cairo_surface_t* windowSurface = nullptr;  // otherwise: cairo-xlib
    int copyDone = -1;                         // the event of a shared copy's end
    unsigned long copySerial = 0;              // the request of the last shared copy
    bool copying = false;                      // which the server may still be reading
    CRect dirty;                               // the area waiting for a paint
    bool alive = true;
    bool paced = false;  // given turns by the pacing thread
};

}  // namespace

std::unique_ptr<Window> CreateChildWindow(void* parent, int width, int height,
                                          WindowClient& client) {
    if (!parent || width <= 0 || height <= 0) {
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return nullptr;
    }
    auto parentWindow = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(parent));
    ::Window window = 0;
    bool ok = false;
    {
        X11ErrorTrap trap(display);
        XWindowAttributes parentAttributes;
        if (XGetWindowAttributes(display, parentWindow, &parentAttributes) && !trap.failed()) {
            XSetWindowAttributes attributes{};
            attributes.background_pixmap = None;  // no clearing before a paint
            attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                                    PointerMotionMask | StructureNotifyMask;
            window = XCreateWindow(display, parentWindow, 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
            XMapWindow(display, window);
            ok = !trap.failed();
        }
    }
    XWindowAttributes own;
    if (!ok || !XGetWindowAttributes(display, window, &own)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<X11Window>(display, window, own, client);
}

}  // namespace platform
