// A frame's drawing kept as a list of the primitives it drew, each with the
// state it drew in and the pixels it may change, so that a window can redraw
// only where one frame differs from the one before it.
//
// A pixel comes out the same in two frames when the primitives that may
// change it are the same, in the same order, in both: each primitive lays
// its colour over a pixel as the pixel is, whatever it drew elsewhere. So a
// frame redrawn over the last one's pixels needs only the bounds of the
// primitives that differ, appeared or went, and there only the primitives
// that meet them, each clipped to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/draw_context.h"
#include "platform/gui/pixel_blend.h"
#include "platform/gui/pixel_image.h"

namespace platform {

// One primitive as a draw context was asked for it.
struct DrawCommand {
    enum class Kind : std::uint8_t {
        kLine,
        kRectangle,
        kEllipse,
        kArc,
        kPoint,
        kTextInRect,
        kTextAtPoint,
        kBitmap,
    };
    Kind kind = Kind::kLine;
    bool antialias = false;   // a text's own
    std::uint8_t alpha = 0;   // a bitmap's
    std::int32_t style = 0;   // a shape's style, a text's alignment
    CColor color;             // a point's
    std::uint32_t state = 0;  // in the list's states
    std::uint32_t part = 0;   // in the list's texts or images
    // A shape's rectangle or a bitmap's destination; a line from (left,
    // top) to (right, bottom); a point or a text's point at (left, top).
    CRect shape;
    CPoint extra;     // a bitmap's offset; an arc's start and end angles
    PixelBox bounds;  // the pixels it may change
};

// Boxes of whole pixels that changed, kept as tiles and handed out as few
// boxes that cover the tiles.
class ChangedPixels {
public:
    ChangedPixels(int width, int height);

    void add(const PixelBox& box);
    void clear();
    // The changed tiles within the surface, as boxes that do not overlap:
    // the runs of each row of tiles, a run stretched down over the rows
    // below that have the same run.
    const std::vector<PixelBox>& boxes();

private:
    void mergeNearby();

    static constexpr int kTile = 16;
    int width;
    int height;
    int columns;
    int rows;
    std::vector<std::uint8_t> tiles;
    std::vector<PixelBox> merged;
    bool mergedNow = true;  // merged holds the tiles' boxes
};

class DisplayList {
public:
    void clear();
    std::size_t size() const { return commands.size(); }
    // Whether the frame drew straight into its target as well (a pixel was
    // read), so that no part of it may be taken from the frame before.
    bool drewDirectly() const { return direct; }

    // Adds to changed where this list's pixels may differ from those of
    // before: the bounds of each command that is not the same at its place
    // in both, in either list. Returns how many places differ.
    std::size_t addChangesSince(const DisplayList& before, ChangedPixels& changed) const;
    // Draws the commands that meet box into target, in order; the caller
    // has clipped target to box.
    void replay(CDrawContext& target, const PixelBox& box) const;

private:
    friend class RecordingDrawContext;

    // Whether two commands' texts or images are the same.
    bool samePart(const DrawCommand& mine, const DisplayList& other,
                  const DrawCommand& theirs) const;
    void apply(const DrawCommand& command, CDrawContext& target) const;

    std::vector<DrawCommand> commands;
    std::vector<DrawingState> states;
    std::vector<std::string> texts;
    struct Image {
        std::shared_ptr<const PixelImage> pixels;
        PixelBox ink;
    };
    std::vector<Image> images;
    bool direct = false;
};

// A draw context that records what it is asked to draw into a list. It
// measures text through measurer, the context of the pixels the list is
// drawn into; reading a pixel draws what came so far into measurer and
// every primitive after it as well, and so does drawnAsRecorded from the
// start.
class RecordingDrawContext : public CDrawContext {
public:
    RecordingDrawContext(DisplayList& list, CDrawContext& measurer, int width, int height,
                         bool drawnAsRecorded = false);

    double getStringWidth(const char* text) override;
    CColor getPoint(const CPoint& point) override;
    void drawBitmap(const CBitmap& bitmap, const CRect& destination, const CPoint& offset,
                    std::uint8_t alpha) override;

protected:
    void strokeLine(const CPoint& from, const CPoint& to) override;
    void rectangle(const CRect& rect, std::int32_t style) override;
    void ellipse(const CRect& rect, std::int32_t style) override;
    void arc(const CRect& rect, float startAngle, float endAngle, std::int32_t style) override;
    void setPixel(const CPoint& point, CColor color) override;
    void textInRect(const char* text, const CRect& rect, std::int32_t align,
                    bool antialias) override;
    void textAtPoint(const char* text, const CPoint& point, bool antialias) override;

private:
    // A command of kind and style (a text's alignment) in the current
    // state, its shape area, changing the pixels within margin of it.
    DrawCommand& record(DrawCommand::Kind kind, std::int32_t style, const CRect& area,
                        double margin);
    std::uint32_t addText(const char* text);
    // Draws the last command into measurer too, where pixels were read.
    void drawWhenDirect();

    DisplayList& list;
    CDrawContext& measurer;
    PixelBox surface;
    unsigned lastUses = 0;  // what the list's last state was kept for
};

}  // namespace platform
