// A window's frames painted into its kept back buffer, each drawn only
// where it differs from the one before: the paint is recorded, compared
// with the last frame's, and only the changed boxes are drawn again, clipped
// to each, over the last frame's pixels. The pixels come out as a whole
// paint of the frame would leave them, where the paint covers the whole
// surface first (as a frame fills its background). Only what the context
// draws straight into the pixels gives the same pixels cut by a clip as
// drawn whole; a frame in which cairo drew is drawn again whole.
//
// Recording and comparing a frame cost about as much as drawing the parts of
// it that stay the same, so after a frame that mostly changed (the meter's
// traces while music plays) the frames are drawn whole, without a list,
// until one of them is recorded again to look.
#pragma once

#include <cairo.h>

#include "platform/gui/display_list.h"
#include "platform/gui/platform_window.h"

namespace platform {

class RetainedFrame {
public:
    // Paints into surface (an ARGB32 image surface), which must outlive it
    // and which nothing else draws into.
    explicit RetainedFrame(cairo_surface_t* surface);

    // Paints the client's picture of an area of the surface. Only a paint
    // of the whole surface is drawn where it changed; a paint of less is
    // drawn whole within its area, and the next paint draws everything.
    void paint(WindowClient& client, const PixelBox& area);

    // Frames drawn whole after one that mostly changed, before the next is
    // recorded to look again.
    static constexpr int kLookAgainAfter = 30;

private:
    // Paints an area of the surface as it is asked for, cut to it.
    void paintWhole(WindowClient& client, const PixelBox& area);
    // Paints the surface where the frame differs from the last list's.
    void paintChanges(WindowClient& client);

    cairo_surface_t* surface;
    int width;
    int height;
    DisplayList lists[2];
    int last = -1;             // the list of the pixels there; none at first
    bool retaining = true;     // frames are recorded and compared
    int framesDrawnWhole = 0;  // since the last recorded frame
    ChangedPixels changed;
};

}  // namespace platform
