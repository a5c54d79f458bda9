// The editor's window on Linux: an X11 child window of the host's window on
// an XCB connection of its own. Of the host it takes only the parent
// window's id: requests that can fail are checked on this connection, and
// every error comes back on it, never through Xlib's process-wide error
// handler, so the host's errors and ours never meet. An error of ours (the
// parent gone, the server gone) ends the window's drawing quietly.
//
// The host runs no event loop for it, so idle() reads its events; each paint
// draws into a cairo image surface (the back buffer), a whole frame only
// where it differs from the last one (RetainedFrame), and copies the painted
// area to the window: through memory shared with the X server where it can
// reach ours (MIT-SHM), otherwise through the connection, or through cairo
// where the visual does not take the back buffer's pixels as they are. A
// frame does not wait for the server's copy; the next one waits, if it must,
// before it draws. The copies go over a second connection of the window's,
// whose only events are the copies' ends: the process's pacing thread, which
// gives the window its timer turns, wakes for the first connection's events
// alone, so that a frame costs it one wake-up rather than two. While the
// window or one of its ancestors is unmapped nothing is painted.
#include <cairo-xcb.h>
#include <cairo.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/gui/cairo/retained_frame.h"
#include "platform/gui/platform_window.h"
#include "platform/gui/x11/pacing_thread.h"

namespace platform {

namespace {

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, Disconnect>;

// Whether a checked request went through.
bool Succeeded(xcb_connection_t* connection, xcb_void_cookie_t request) {
    return Reply<xcb_generic_error_t>(xcb_request_check(connection, request)) == nullptr;
}

// Returns once the server has handled every request sent so far.
void RoundTrip(xcb_connection_t* connection) {
    Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// The GUI layer's bits for the bits of an X key-and-button state.
struct StateBit {
    std::uint16_t mask;
    std::int32_t bit;
};
template <std::size_t N>
std::int32_t BitsOf(std::uint16_t state, const StateBit (&bits)[N]) {
    std::int32_t result = 0;
    for (const StateBit& each : bits) {
        if (state & each.mask) result |= each.bit;
    }
    return result;
}

std::int32_t Modifiers(std::uint16_t state) {
    static constexpr StateBit kModifiers[] = {
        {XCB_MOD_MASK_SHIFT, kShift}, {XCB_MOD_MASK_CONTROL, kControl}, {XCB_MOD_MASK_1, kAlt}};
    return BitsOf(state, kModifiers);
}

// The button bit of an X button number; 0 for the wheel and extra buttons.
std::int32_t ButtonBit(xcb_button_t button) {
    switch (button) {
        case XCB_BUTTON_INDEX_1:
            return kLButton;
        case XCB_BUTTON_INDEX_2:
            return kMButton;
        case XCB_BUTTON_INDEX_3:
            return kRButton;
        default:
            return 0;
    }
}

std::int32_t HeldButtons(std::uint16_t state) {
    static constexpr StateBit kButtons[] = {{XCB_BUTTON_MASK_1, kLButton},
                                            {XCB_BUTTON_MASK_2, kMButton},
                                            {XCB_BUTTON_MASK_3, kRButton}};
    return BitsOf(state, kButtons);
}

CRect Union(const CRect& a, const CRect& b) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    return CRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

const xcb_visualtype_t* FindVisual(xcb_connection_t* connection, xcb_visualid_t id) {
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem;
         xcb_screen_next(&screen)) {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem;
             xcb_depth_next(&depth)) {
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
                 xcb_visualtype_next(&visual)) {
                if (visual.data->visual_id == id) {
                    return visual.data;
                }
            }
        }
    }
    return nullptr;
}

// Whether the back buffer's words (0xAARRGGBB, native endian) are pixels of
// this visual as they are, so that the server can copy them unchanged.
bool TakesImageWords(xcb_connection_t* connection, const xcb_visualtype_t& visual,
                     std::uint8_t depth) {
    if (visual._class != XCB_VISUAL_CLASS_TRUE_COLOR || (depth != 24 && depth != 32) ||
        visual.red_mask != 0xFF0000 || visual.green_mask != 0xFF00 || visual.blue_mask != 0xFF) {
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const std::uint16_t probe = 1;
    const bool littleEndian = *reinterpret_cast<const unsigned char*>(&probe) == 1;
    if (setup->image_byte_order !=
        (littleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST)) {
        return false;
    }
    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    const int count = xcb_setup_pixmap_formats_length(setup);
    return std::any_of(formats, formats + count, [depth](const xcb_format_t& format) {
        return format.depth == depth && format.bits_per_pixel == 32;
    });
}

// Memory for the back buffer that the X server maps too, so that showing
// the pixels copies them once in the server instead of through the
// connection. Unattached where the server lacks the extension or cannot
// reach this memory (a server on another machine).
class SharedPixels {
public:
    SharedPixels(xcb_connection_t* connection, std::size_t bytes) : connection(connection) {
        const xcb_query_extension_reply_t* extension =
            xcb_get_extension_data(connection, &xcb_shm_id);
        if (!extension || !extension->present) {
            return;
        }
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0) {
            return;
        }
        void* mapped = shmat(id, nullptr, 0);
        if (mapped != reinterpret_cast<void*>(-1)) {
            address = static_cast<unsigned char*>(mapped);
            segment = xcb_generate_id(connection);
            attached = Succeeded(connection, xcb_shm_attach_checked(connection, segment,
                                                                    static_cast<std::uint32_t>(id),
                                                                    /*read_only=*/1));
            if (!attached) {
                shmdt(address);
                address = nullptr;
            }
        }
        // Freed once both sides have let go of it.
        shmctl(id, IPC_RMID, nullptr);
    }
    ~SharedPixels() {
        if (attached) {
            xcb_shm_detach(connection, segment);
        }
        if (address) {
            shmdt(address);
        }
    }
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;

    bool isAttached() const { return attached; }
    unsigned char* data() const { return address; }
    xcb_shm_seg_t id() const { return segment; }

private:
    xcb_connection_t* connection;
    unsigned char* address = nullptr;
    xcb_shm_seg_t segment = 0;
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

// What the window needs to know of itself once it exists.
struct WindowFacts {
    xcb_window_t id;
    xcb_window_t parent;
    const xcb_visualtype_t* visual;
    std::uint8_t depth;
    int width;
    int height;
};

class X11Window : public Window, private PacedWindow {
public:
    // Copies to the window go over drawing, or over owned without one.
    X11Window(Connection owned, Connection drawing, const WindowFacts& facts, WindowClient& client)
        : ownConnection(std::move(owned)),
          x(ownConnection.get()),
          drawingConnection(std::move(drawing)),
          copier(drawingConnection ? drawingConnection.get() : x),
          window(facts.id),
          parent(facts.parent),
          depth(facts.depth),
          width(facts.width),
          height(facts.height),
          client(client),
          shared(std::make_unique<SharedPixels>(
              copier,
              static_cast<std::size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width)) *
                  static_cast<std::size_t>(height))),
          backBuffer(BackBuffer(*shared, width, height)),
          retained(backBuffer),
          dirty{0, 0, static_cast<double>(width), static_cast<double>(height)} {
        if (TakesImageWords(x, *facts.visual, depth)) {
            // The usual case. It also keeps clear of cairo's own shared
            // memory uploads, which leave a little behind per connection.
            gc = xcb_generate_id(copier);
            xcb_create_gc(copier, gc, window, 0, nullptr);
            const xcb_query_extension_reply_t* extension =
                xcb_get_extension_data(copier, &xcb_shm_id);
            copyDone =
                extension && extension->present ? extension->first_event + XCB_SHM_COMPLETION : -1;
            requestBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(copier)) * 4;
        } else {
            windowSurface = cairo_xcb_surface_create(
                x, window, const_cast<xcb_visualtype_t*>(facts.visual), width, height);
        }
        watchAncestors();
        updateViewable();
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
            xcb_free_gc(copier, gc);
        }
        cairo_surface_destroy(backBuffer);
        shared.reset();  // while the connection is open
        drawingConnection.reset();
        // Gone from the server when this returns, as a host that looks at
        // its window's children next expects. Where it went with the host's
        // window, the error is dropped with the connection.
        xcb_destroy_window(x, window);
        RoundTrip(x);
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
        handleEvents();
        if (viewable && !dirty.isEmpty()) {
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
    int connection() const override { return watched; }
    // While hidden (or no longer drawing) the turns come seldom: the map
    // that shows the window again wakes the pacing thread through the
    // connection.
    TimerTurn turn() override {
        constexpr int kHiddenTurnMs = 500;
        inPacedTurn = true;
        TimerTurn turn = client.timerTurn();
        inPacedTurn = false;
        if (turn.ran && !viewable) {
            turn.nextInMs = std::max(turn.nextInMs, kHiddenTurnMs);
        }
        return turn;
    }

    // Every event that has come, and the window's mapping looked at again
    // after any that may have changed it. While the window is paced, the
    // pacing thread reads the connection, which it wakes for, and the host's
    // idle takes only what that left read.
    void handleEvents() {
        // In a turn, without reading paced, which the thread that starts
        // the pacing writes once the turns have begun. (The host's idle may
        // see a turn that is trying for the lock the idle holds, and then
        // reads the connection itself.)
        const bool reads = inPacedTurn || !paced;
        while (drawing) {
            while (Reply<xcb_generic_event_t> event{reads ? xcb_poll_for_event(x)
                                                          : xcb_poll_for_queued_event(x)}) {
                dispatch(*event);
            }
            if (xcb_connection_has_error(x) || xcb_connection_has_error(copier)) {
                stopDrawing();  // the server is gone
            }
            if (!drawing || !mappingChanged) {
                return;
            }
            mappingChanged = false;
            updateViewable();  // its reply may bring more events in
        }
    }

    void dispatch(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7F) {
            case 0:
                // A request of ours failed: our window, or what it is shown
                // with, is gone.
                stopDrawing();
                break;
            case XCB_EXPOSE: {
                const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
                invalidate(CRect{static_cast<double>(expose.x), static_cast<double>(expose.y),
                                 static_cast<double>(expose.x + expose.width),
                                 static_cast<double>(expose.y + expose.height)});
                break;
            }
            case XCB_BUTTON_PRESS:
                press(reinterpret_cast<const xcb_button_press_event_t&>(event));
                break;
            case XCB_BUTTON_RELEASE: {
                const auto& release = reinterpret_cast<const xcb_button_release_event_t&>(event);
                if (std::int32_t button = ButtonBit(release.detail)) {
                    client.mouseUp(CPoint{static_cast<double>(release.event_x),
                                          static_cast<double>(release.event_y)},
                                   button | Modifiers(release.state));
                }
                break;
            }
            case XCB_MOTION_NOTIFY: {
                const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
                client.mouseMoved(CPoint{static_cast<double>(motion.event_x),
                                         static_cast<double>(motion.event_y)},
                                  HeldButtons(motion.state) | Modifiers(motion.state));
                break;
            }
            case XCB_DESTROY_NOTIFY:
                if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == window) {
                    stopDrawing();  // gone with the host's window
                }
                break;
            case XCB_REPARENT_NOTIFY:
                watchAncestors();
                mappingChanged = true;
                break;
            case XCB_MAP_NOTIFY:
            case XCB_UNMAP_NOTIFY:
                mappingChanged = true;
                break;
            default:
                if (copying && (event.response_type & 0x7F) == copyDone &&
                    static_cast<std::int32_t>(event.full_sequence - copySequence) >= 0) {
                    copying = false;  // the server has read the back buffer
                }
                break;
        }
    }

    void press(const xcb_button_press_event_t& press) {
        std::int32_t button = ButtonBit(press.detail);
        if (!button) {
            return;
        }
        CMouseEventResult result = client.mouseDown(
            CPoint{static_cast<double>(press.event_x), static_cast<double>(press.event_y)},
            button | HeldButtons(press.state) | Modifiers(press.state));
        if (result != kMouseEventHandled) {
            // X grabbed the pointer for us on the press; not wanted. Waits
            // until the server has let go, so that no move made after this
            // press is still sent to the window.
            xcb_ungrab_pointer(x, press.time);
            RoundTrip(x);
        }
    }

    // Ends the drawing for good: nothing more is painted or sent, and the
    // pacing thread no longer waits on the connection.
    void stopDrawing() {
        drawing = false;
        viewable = false;
        watched = -1;
    }

    // Asks for the structure events of every ancestor below the root, so
    // that an unmapped one is seen; again after any of them moved to
    // another parent. One that has gone meanwhile is skipped.
    void watchAncestors() {
        const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        for (xcb_window_t ancestor = parent; ancestor != XCB_WINDOW_NONE;) {
            Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(x, xcb_query_tree(x, ancestor), nullptr));
            if (!tree || ancestor == tree->root) {
                return;
            }
            xcb_discard_reply(
                x, xcb_change_window_attributes_checked(x, ancestor, XCB_CW_EVENT_MASK, &structure)
                       .sequence);
            ancestor = tree->parent;
        }
    }

    // Viewable: the window and all its ancestors mapped.
    void updateViewable() {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr));
        viewable = drawing && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    void paint() {
        CRect area{std::floor(dirty.left), std::floor(dirty.top), std::ceil(dirty.right),
                   std::ceil(dirty.bottom)};
        dirty = CRect{};
        awaitTheLastCopy();
        retained.paint(client,
                       PixelBox{static_cast<int>(area.left), static_cast<int>(area.top),
                                static_cast<int>(area.right), static_cast<int>(area.bottom)});
        cairo_surface_flush(backBuffer);
        show(area);
    }

    // The server reads the shared back buffer after the request that shows
    // it has returned. At the frame rate it has long finished when the next
    // paint comes, and said so; otherwise a round trip makes sure (a copy to
    // a window gone meanwhile answers with an error, not a completion).
    void awaitTheLastCopy() {
        readCopierEvents();
        if (copying) {
            RoundTrip(copier);
            readCopierEvents();
            copying = false;
        }
    }

    // The events of the copies' connection up to the last copy's end (or an
    // error of the copy); on a window's one connection, handleEvents reads
    // them with the rest.
    void readCopierEvents() {
        while (copying && copier != x) {
            Reply<xcb_generic_event_t> event{xcb_poll_for_event(copier)};
            if (!event) {
                return;
            }
            dispatch(*event);
        }
    }

    void show(const CRect& area) {
        if (!gc) {
            cairo_t* cr = cairo_create(windowSurface);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr, backBuffer, 0, 0);
            cairo_rectangle(cr, area.left, area.top, area.getWidth(), area.getHeight());
            cairo_fill(cr);
            cairo_destroy(cr);
            cairo_surface_flush(windowSurface);  // into the connection's buffer
            xcb_flush(x);
            return;
        }
        const auto left = static_cast<std::int16_t>(area.left);
        const auto top = static_cast<std::int16_t>(area.top);
        const auto stride = static_cast<std::uint32_t>(cairo_image_surface_get_stride(backBuffer));
        if (shared->isAttached()) {
            // Sent, not waited for: the server says when it has copied.
            copySequence =
                xcb_shm_put_image(copier, window, gc, static_cast<std::uint16_t>(stride / 4),
                                  static_cast<std::uint16_t>(height), left, top,
                                  static_cast<std::uint16_t>(area.getWidth()),
                                  static_cast<std::uint16_t>(area.getHeight()), left, top, depth,
                                  XCB_IMAGE_FORMAT_Z_PIXMAP, /*send_event=*/1, shared->id(), 0)
                    .sequence;
            copying = true;
        } else {
            putRows(static_cast<int>(area.top), static_cast<int>(area.bottom), stride);
        }
        xcb_flush(copier);
    }

    // Whole rows of the back buffer through the connection, as many in each
    // request as the server takes.
    void putRows(int top, int bottom, std::uint32_t stride) {
        constexpr std::size_t kRequestHeader = sizeof(xcb_put_image_request_t);
        const int rowsPerRequest =
            static_cast<int>(std::max<std::size_t>((requestBytes - kRequestHeader) / stride, 1));
        const unsigned char* pixels = cairo_image_surface_get_data(backBuffer);
        for (int row = top; row < bottom; row += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, bottom - row);
            xcb_put_image(copier, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc,
                          static_cast<std::uint16_t>(stride / 4), static_cast<std::uint16_t>(rows),
                          0, static_cast<std::int16_t>(row), 0, depth,
                          stride * static_cast<std::uint32_t>(rows),
                          pixels + static_cast<std::size_t>(row) * stride);
        }
    }

    Connection ownConnection;
    xcb_connection_t* const x;
    Connection drawingConnection;
    xcb_connection_t* const copier;  // of the copies to the window
    const xcb_window_t window;
    const xcb_window_t parent;
    const std::uint8_t depth;
    const int width;
    const int height;
    WindowClient& client;
    std::unique_ptr<SharedPixels> shared;  // before the back buffer, which may live in it
    cairo_surface_t* backBuffer;
    RetainedFrame retained;                    // draws into the back buffer
    xcb_gcontext_t gc = 0;                     // with the back buffer's words as they are
    cairo_surface_t* windowSurface = nullptr;  // otherwise: cairo converts them
    std::size_t requestBytes = 0;              // the largest request the server takes
    int copyDone = -1;                         // the event of a shared copy's end
    std::uint32_t copySequence = 0;            // the request of the last shared copy
    bool copying = false;                      // which the server may still be reading
    CRect dirty;                               // the area waiting for a paint
    bool drawing = true;                       // no error of ours so far, the window there
    bool mappingChanged = false;               // an event that may have (un)mapped it came
    std::atomic<bool> viewable{false};         // mapped, with every ancestor
    // The connection's descriptor, which the pacing thread waits on; -1
    // once drawing has ended.
    std::atomic<int> watched{xcb_get_file_descriptor(x)};
    bool paced = false;  // given turns by the pacing thread
    std::atomic<bool> inPacedTurn{false};
};

// The id a host passes for its window, when it can be one.
bool WindowId(void* handle, xcb_window_t& id) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    id = static_cast<xcb_window_t>(value);
    return value != 0 && value == id;
}

// Creates and maps a child of parent; 0 when the parent is no window of
// this display or the server refuses.
xcb_window_t CreateMappedChild(xcb_connection_t* x, xcb_window_t parent, int width, int height) {
    Reply<xcb_get_window_attributes_reply_t> parentAttributes(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, parent), nullptr));
    if (!parentAttributes) {
        return 0;
    }
    const xcb_window_t window = xcb_generate_id(x);
    // No clearing before a paint.
    const std::uint32_t values[] = {
        XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                  XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                  XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    if (!Succeeded(x, xcb_create_window_checked(x, XCB_COPY_FROM_PARENT, window, parent, 0, 0,
                                                static_cast<std::uint16_t>(width),
                                                static_cast<std::uint16_t>(height), 0,
                                                XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                                                XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, values)) ||
        !Succeeded(x, xcb_map_window_checked(x, window))) {
        return 0;
    }
    return window;
}

}  // namespace

std::unique_ptr<Window> CreateChildWindow(void* parent, int width, int height,
                                          WindowClient& client) {
    xcb_window_t parentWindow = 0;
    if (!WindowId(parent, parentWindow) || width <= 0 || height <= 0 || width > 0x7FFF ||
        height > 0x7FFF) {
        return nullptr;
    }
    // The parent's id is one of the display the host shows it on, which is
    // the process's display.
    Connection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t* x = connection.get();
    if (xcb_connection_has_error(x)) {
        return nullptr;
    }
    const xcb_window_t window = CreateMappedChild(x, parentWindow, width, height);
    if (!window) {
        return nullptr;
    }
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, window), nullptr));
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
    const xcb_visualtype_t* visual = attributes ? FindVisual(x, attributes->visual) : nullptr;
    if (!visual || !geometry) {
        return nullptr;
    }
    // A connection that fails still shows the window, over the first one.
    Connection drawing(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(drawing.get())) {
        drawing.reset();
    }
    return std::make_unique<X11Window>(
        std::move(connection), std::move(drawing),
        WindowFacts{window, parentWindow, visual, geometry->depth, width, height}, client);
}

}  // namespace platform
