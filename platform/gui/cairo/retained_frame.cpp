#include "platform/gui/cairo/retained_frame.h"

#include "platform/gui/cairo/cairo_draw_context.h"

namespace platform {

namespace {

CRect AreaOf(const PixelBox& box) {
    return CRect{static_cast<double>(box.left), static_cast<double>(box.top),
                 static_cast<double>(box.right), static_cast<double>(box.bottom)};
}

}  // namespace

RetainedFrame::RetainedFrame(cairo_surface_t* surface)
    : surface(surface),
      width(cairo_image_surface_get_width(surface)),
      height(cairo_image_surface_get_height(surface)),
      changed(width, height) {}

void RetainedFrame::paint(WindowClient& client, const PixelBox& area) {
    const PixelBox whole{0, 0, width, height};
    const PixelBox within = Intersection(area, whole);
    if (within.left != 0 || within.top != 0 || within.right != width || within.bottom != height) {
        paintWhole(client, within);
        return;
    }
    if (!retaining && ++framesDrawnWhole < kLookAgainAfter) {
        paintWhole(client, whole);
        return;
    }
    paintChanges(client);
}

void RetainedFrame::paintWhole(WindowClient& client, const PixelBox& area) {
    {
        CairoDrawContext context(surface);
        context.clipTo(AreaOf(area));
        client.paint(context, AreaOf(area));
    }
    last = -1;  // the pixels are no list's now
}

void RetainedFrame::paintChanges(WindowClient& client) {
    const PixelBox whole{0, 0, width, height};
    const int now = last == 0 ? 1 : 0;
    DisplayList& list = lists[now];
    list.clear();
    changed.clear();
    bool cairoDrew = false;
    {
        CairoDrawContext target(surface);
        {
            // With no list of the pixels there, the frame is drawn as it is
            // recorded.
            RecordingDrawContext recorder(list, target, width, height, last < 0);
            client.paint(recorder, AreaOf(whole));
        }
        if (list.drewDirectly()) {
            retaining = true;
        } else {
            // Most of the frame changed: drawing it whole costs less than
            // recording and comparing it, until it is looked at again.
            const std::size_t changes = list.addChangesSince(lists[last], changed);
            retaining = 2 * changes <= list.size();
            for (const PixelBox& box : changed.boxes()) {
                target.clipToOnly(AreaOf(box));
                list.replay(target, box);
            }
            cairoDrew = target.cairoDrewAny();
        }
    }
    if (cairoDrew) {
        // Drawn whole again, as cairo draws it uncut.
        CairoDrawContext uncut(surface);
        list.replay(uncut, whole);
    }
    framesDrawnWhole = 0;
    last = now;
}

}  // namespace platform
