/*
 * Records drawing calls as commands, finds where two recordings differ and draws a recording again
 * inside a box. A recording context appends each primitive to its list with an index to a state
 * and, for texts and bitmaps, an index to a text or image. Comparing two lists marks tiles in a
 * ChangedPixels, whose boxes() joins them into boxes that a caller can replay one by one. The
 * indices hold only within their own list, so a comparison looks the values up in both. Once a
 * list is direct, each new command is also drawn at once into the measuring context.
 */
#include "platform/gui/display_list.h"

#include <algorithm>

#include "platform/gui/bitmap.h"

namespace platform {

namespace {

// The same rectangle with its left edge first and its top edge first: a
// line's ends come in either order.
CRect Ordered(const CRect& area) {
    // A line from (10, 2) to (4, 8) gives left 4, top 2, right 10, bottom 8. Only the bounds are
    // taken from this; the command keeps the ends in the order given.
    return CRect{std::min(area.left, area.right), std::min(area.top, area.bottom),
                 std::max(area.left, area.right), std::max(area.top, area.bottom)};
}

// The parts of a context's state that a primitive draws with (its draw
// mode always).
constexpr unsigned kFill = 1;
constexpr unsigned kStroke = 2;
constexpr unsigned kFont = 4;

// Filled and stroked gives 1 | 2 = 3. For a text the style is an alignment, so the flags worked
// out from it are not used. Points and bitmaps give 0: a new colour, line width or font alone
// starts no new state for them.
unsigned UsesOf(DrawCommand::Kind kind, std::int32_t style) {
    const unsigned fills = style == kDrawFilled || style == kDrawFilledAndStroked ? kFill : 0;
    const unsigned strokes = style == kDrawStroked || style == kDrawFilledAndStroked ? kStroke : 0;
    switch (kind) {
        case DrawCommand::Kind::kRectangle:
        case DrawCommand::Kind::kEllipse:
        case DrawCommand::Kind::kArc:
            return fills | strokes;
        case DrawCommand::Kind::kLine:
            return kStroke;
        case DrawCommand::Kind::kTextInRect:
        case DrawCommand::Kind::kTextAtPoint:
            return kFont;
        case DrawCommand::Kind::kPoint:
        case DrawCommand::Kind::kBitmap:
            break;
    }
    return 0;
}

bool SameUse(unsigned uses, const DrawingState& a, const DrawingState& b) {
    return a.drawMode == b.drawMode && (!(uses & kFill) || a.fillColor == b.fillColor) &&
           (!(uses & kStroke) || (a.frameColor == b.frameColor && a.lineWidth == b.lineWidth)) &&
           (!(uses & kFont) || (a.fontColor == b.fontColor && a.fontSize == b.fontSize &&
                                a.fontStyle == b.fontStyle && a.fontName == b.fontName));
}

// The state's parts in uses, the rest as a new context has it: so that a
// colour set for fills, say, leaves the lines drawn after it the same.
DrawingState UsedState(unsigned uses, const DrawingState& state) {
    // Unused fields must keep their defaults, because addChangesSince() compares whole states.
    DrawingState used;
    used.drawMode = state.drawMode;
    if (uses & kFill) used.fillColor = state.fillColor;
    if (uses & kStroke) {
        used.frameColor = state.frameColor;
        used.lineWidth = state.lineWidth;
    }
    if (uses & kFont) {
        used.fontColor = state.fontColor;
        used.fontName = state.fontName;
        used.fontSize = state.fontSize;
        used.fontStyle = state.fontStyle;
    }
    return used;
}

bool Meets(const PixelBox& a, const PixelBox& b) {
    return !Intersection(a, b).isEmpty();
}

// All but the state and the text or image, which the list holds apart.
bool SameGeometry(const DrawCommand& a, const DrawCommand& b) {
    return a.kind == b.kind && a.shape.left == b.shape.left && a.shape.top == b.shape.top &&
           a.shape.right == b.shape.right && a.shape.bottom == b.shape.bottom &&
           a.extra.x == b.extra.x && a.extra.y == b.extra.y && a.style == b.style &&
           a.alpha == b.alpha && a.antialias == b.antialias && a.color == b.color;
}

}  // namespace

// Sizes round up to whole tiles: a width of 100 gives (100 + 15) / 16 = 7 columns, the last
// covering pixels 96 to 99. The tiles are sized from columns and rows, so those must stay declared
// before them.
ChangedPixels::ChangedPixels(int width, int height)
    : width(width),
      height(height),
      columns((width + kTile - 1) / kTile),
      rows((height + kTile - 1) / kTile),
      tiles(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0) {}

// Cutting the box to the surface keeps the tile indices in range. A box wholly outside returns
// before mergedNow is reset, so boxes already built stay valid.
void ChangedPixels::add(const PixelBox& box) {
    const PixelBox within = Intersection(box, PixelBox{0, 0, width, height});
    if (within.isEmpty()) {
        return;
    }
    mergedNow = false;
    // Right and bottom are exclusive, hence the - 1: a box from 16 to 32 touches tile 1 only, as
    // 31 / 16 is 1.
    for (int row = within.top / kTile; row <= (within.bottom - 1) / kTile; ++row) {
        std::uint8_t* tile = tiles.data() + static_cast<std::size_t>(row) * columns;
        std::fill(tile + within.left / kTile, tile + (within.right - 1) / kTile + 1, 1);
    }
}

void ChangedPixels::clear() {
    std::fill(tiles.begin(), tiles.end(), 0);
    merged.clear();
    mergedNow = true;
}

// Goes through the tiles row by row, stretches boxes of the row above where a run has the same
// edges, then joins near ones. The result is kept until add() marks something. The reference is to
// merged itself, so clear() or a later rebuild changes what the caller sees.
const std::vector<PixelBox>& ChangedPixels::boxes() {
    if (mergedNow) {
        return merged;
    }
    mergedNow = true;
    merged.clear();
    std::vector<std::size_t> above;  // the boxes that reach the row above
    // The boxes that reach the current row. They are indices, as push_back may move the boxes in
    // memory.
    std::vector<std::size_t> reaching;
    for (int row = 0; row < rows; ++row) {
        reaching.clear();
        const std::uint8_t* tile = tiles.data() + static_cast<std::size_t>(row) * columns;
        for (int column = 0; column < columns;) {
            if (!tile[column]) {
                ++column;
                continue;
            }
            const int first = column;
            while (column < columns && tile[column]) ++column;
            // Tiles 2 to 4 of row 1 on a surface 70 wide give left 32, right min(80, 70) = 70, top
            // 16 and, if the height allows, bottom 32.
            const PixelBox run{first * kTile, row * kTile, std::min(column * kTile, width),
                               std::min((row + 1) * kTile, height)};
            auto same = std::find_if(above.begin(), above.end(), [&](std::size_t index) {
                return merged[index].left == run.left && merged[index].right == run.right;
            });
            if (same != above.end()) {
                merged[*same].bottom = run.bottom;
                reaching.push_back(*same);
            } else {
                reaching.push_back(merged.size());
                merged.push_back(run);
            }
        }
        // A box this row did not stretch drops out here, so a later row cannot stretch it across
        // the gap.
        above.swap(reaching);
    }
    mergeNearby();
    return merged;
}

// Each box costs a pass over the frame's primitives, and a primitive that
// two boxes cut is drawn twice: boxes that overlap, or whose union is not
// much larger than the two, become their union.
void ChangedPixels::mergeNearby() {
    constexpr long kBoxCost = 4L * kTile * kTile;
    auto area = [](const PixelBox& box) {
        return static_cast<long>(box.right - box.left) * (box.bottom - box.top);
    };
    // A box grown at i has not been held against those before i, so passes repeat until one joins
    // nothing. By then every pair has been compared and none overlaps. Each join removes a box, so
    // this ends.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < merged.size(); ++i) {
            for (std::size_t j = i + 1; j < merged.size(); ++j) {
                const PixelBox& a = merged[i];
                const PixelBox& b = merged[j];
                // A copy, since a and b refer into merged, which is written below.
                const PixelBox both{std::min(a.left, b.left), std::min(a.top, b.top),
                                    std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
                // Two 16 by 16 boxes with one tile between them have a union of 48 * 16 = 768,
                // within 256 + 256 + 1024, and are joined. At opposite corners of a 160 by 160
                // area the union is 25600, and they stay apart.
                if (!Intersection(a, b).isEmpty() || area(both) <= area(a) + area(b) + kBoxCost) {
                    merged[i] = both;
                    merged[j] = merged.back();
                    merged.pop_back();
                    joined = true;
                    j = i;  // the grown box against every other again
                }
            }
        }
    }
}

// The commands index the other vectors, so all are emptied together.
void DisplayList::clear() {
    commands.clear();
    states.clear();
    texts.clear();
    images.clear();
    direct = false;
}

// The kinds must already be equal, as SameGeometry() ensures, or the two parts would index
// different tables. Texts are compared by content, images by whether they share the same pixel
// object.
bool DisplayList::samePart(const DrawCommand& mine, const DisplayList& other,
                           const DrawCommand& theirs) const {
    switch (mine.kind) {
        case DrawCommand::Kind::kTextInRect:
        case DrawCommand::Kind::kTextAtPoint:
            return texts[mine.part] == other.texts[theirs.part];
        case DrawCommand::Kind::kBitmap:
            // The list holds its images, so no other image can take the place
            // of one while it is compared.
            return images[mine.part].pixels == other.images[theirs.part].pixels;
        default:
            return true;
    }
}

// Commands are compared by place, not matched up: one inserted early makes those after it count as
// different unless they happen to equal their new counterparts.
std::size_t DisplayList::addChangesSince(const DisplayList& before, ChangedPixels& changed) const {
    const std::size_t common = std::min(commands.size(), before.commands.size());
    // Consecutive commands mostly share their states: compared once a pair.
    std::uint32_t myState = 0;
    std::uint32_t theirState = 0;
    // Needed because the first pair of indices may be 0 and 0, which would look already compared.
    bool statesCompared = false;
    bool sameStates = false;
    std::size_t changes = 0;
    for (std::size_t i = 0; i < common; ++i) {
        const DrawCommand& mine = commands[i];
        const DrawCommand& theirs = before.commands[i];
        if (SameGeometry(mine, theirs)) {
            if (!statesCompared || mine.state != myState || theirs.state != theirState) {
                myState = mine.state;
                theirState = theirs.state;
                statesCompared = true;
                sameStates = states[myState] == before.states[theirState];
            }
            if (sameStates && samePart(mine, before, theirs)) {
                continue;
            }
        }
        // Both bounds count: the old pixels must lose the old primitive and the new ones gain the
        // new.
        changed.add(mine.bounds);
        changed.add(theirs.bounds);
        ++changes;
    }
    for (std::size_t i = common; i < commands.size(); ++i) changed.add(commands[i].bounds);
    for (std::size_t i = common; i < before.commands.size(); ++i) {
        changed.add(before.commands[i].bounds);
    }
    // For A, B, C before and A, X, B, C now, places 1 and 2 differ and one is left over: 2 + 4 - 3
    // = 3.
    return changes + std::max(commands.size(), before.commands.size()) - common;
}

// Skipped commands need no state set, since each command names a complete one. stateSet covers the
// first command drawn, whose state may be 0 like the initial applied.
void DisplayList::replay(CDrawContext& target, const PixelBox& box) const {
    std::uint32_t applied = 0;
    bool stateSet = false;
    for (const DrawCommand& command : commands) {
        if (!Meets(command.bounds, box)) {
            continue;
        }
        if (!stateSet || command.state != applied) {
            target.setState(states[command.state]);
            applied = command.state;
            stateSet = true;
        }
        apply(command, target);
    }
}

// Calls the primitives themselves, not lineTo() or drawRect(), so the checks and cuts made before
// recording are not made again.
void DisplayList::apply(const DrawCommand& command, CDrawContext& target) const {
    const CRect& shape = command.shape;
    switch (command.kind) {
        case DrawCommand::Kind::kLine:
            target.strokeLine(CPoint{shape.left, shape.top}, CPoint{shape.right, shape.bottom});
            break;
        case DrawCommand::Kind::kRectangle:
            target.rectangle(shape, command.style);
            break;
        case DrawCommand::Kind::kEllipse:
            target.ellipse(shape, command.style);
            break;
        case DrawCommand::Kind::kArc:
            target.arc(shape, static_cast<float>(command.extra.x),
                       static_cast<float>(command.extra.y), command.style);
            break;
        case DrawCommand::Kind::kPoint:
            target.setPixel(CPoint{shape.left, shape.top}, command.color);
            break;
        case DrawCommand::Kind::kTextInRect:
            target.textInRect(texts[command.part].c_str(), shape, command.style, command.antialias);
            break;
        case DrawCommand::Kind::kTextAtPoint:
            target.textAtPoint(texts[command.part].c_str(), CPoint{shape.left, shape.top},
                               command.antialias);
            break;
        case DrawCommand::Kind::kBitmap:
            target.drawBitmap(CBitmap(images[command.part].pixels, images[command.part].ink), shape,
                              command.extra, command.alpha);
            break;
    }
}

// Keeps references, so the list and the measurer must outlive this context. The list is not
// emptied: new commands follow those it holds, but its direct flag is replaced.
RecordingDrawContext::RecordingDrawContext(DisplayList& list, CDrawContext& measurer, int width,
                                           int height, bool drawnAsRecorded)
    : list(list), measurer(measurer), surface{0, 0, width, height} {
    setSurfaceSize(width, height);
    list.direct = drawnAsRecorded;
}

// Callers fill in the remaining fields through the returned reference, which the next record() may
// invalidate.
DrawCommand& RecordingDrawContext::record(DrawCommand::Kind kind, std::int32_t style,
                                          const CRect& area, double margin) {
    const unsigned uses = UsesOf(kind, style);
    // A state is shared only between commands with the same uses. If a plain fill took over the
    // state of a filled and stroked shape, a changed line colour would make the fill differ
    // between frames too.
    if (list.states.empty() || uses != lastUses || !SameUse(uses, list.states.back(), getState())) {
        list.states.push_back(UsedState(uses, getState()));
        lastUses = uses;
    }
    DrawCommand& command = list.commands.emplace_back();
    command.kind = kind;
    command.style = style;
    command.state = static_cast<std::uint32_t>(list.states.size() - 1);
    command.shape = area;
    command.bounds = PixelsNear(Ordered(area), margin, surface);
    return command;
}

// The list keeps its own copy, so the caller's buffer may go. The text must not be null;
// drawString() lets no null through.
std::uint32_t RecordingDrawContext::addText(const char* text) {
    list.texts.emplace_back(text);
    return static_cast<std::uint32_t>(list.texts.size() - 1);
}

// Must come last in each primitive, when its command is complete. The state is set every time,
// because getStringWidth() leaves another one in the measurer.
void RecordingDrawContext::drawWhenDirect() {
    if (list.direct) {
        measurer.setState(list.states[list.commands.back().state]);
        list.apply(list.commands.back(), measurer);
    }
}

double RecordingDrawContext::getStringWidth(const char* text) {
    measurer.setState(getState());
    return measurer.getStringWidth(text);
}

// The first read draws the commands recorded so far, so the pixel shows them. From then on
// drawWhenDirect() keeps the measurer up to date, and later reads need no replay.
CColor RecordingDrawContext::getPoint(const CPoint& point) {
    if (!list.direct) {
        list.direct = true;
        list.replay(measurer, surface);
    }
    return measurer.getPoint(point);
}

// A stroke reaches half its width beyond the segment, its square caps half
// a width beyond the ends (a diagonal's corner somewhat more); lines of odd
// width are drawn half a pixel on, and an antialiased edge takes in the
// pixels it crosses.
void RecordingDrawContext::strokeLine(const CPoint& from, const CPoint& to) {
    // Widths below 1 count as 1: the margin is 2.5 for a hairline and 4.5 for a width of 3.
    const double width = std::max(getLineWidth(), 1.0);
    record(DrawCommand::Kind::kLine, 0, CRect{from.x, from.y, to.x, to.y}, width + 1.5);
    drawWhenDirect();
}

void RecordingDrawContext::rectangle(const CRect& rect, std::int32_t style) {
    record(DrawCommand::Kind::kRectangle, style, rect, 1);
    drawWhenDirect();
}

void RecordingDrawContext::ellipse(const CRect& rect, std::int32_t style) {
    // The line width counts even for a shape that is only filled, which at worst makes the bounds
    // larger than needed.
    record(DrawCommand::Kind::kEllipse, style, rect, std::max(getLineWidth(), 1.0) + 1);
    drawWhenDirect();
}

void RecordingDrawContext::arc(const CRect& rect, float startAngle, float endAngle,
                               std::int32_t style) {
    DrawCommand& command =
        record(DrawCommand::Kind::kArc, style, rect, std::max(getLineWidth(), 1.0) + 1);
    command.extra = CPoint{startAngle, endAngle};
    drawWhenDirect();
}

void RecordingDrawContext::setPixel(const CPoint& point, CColor color) {
    DrawCommand& command =
        record(DrawCommand::Kind::kPoint, 0, CRect{point.x, point.y, point.x, point.y}, 1);
    command.color = color;
    drawWhenDirect();
}

// A text in a rectangle is cut by its rectangle.
void RecordingDrawContext::textInRect(const char* text, const CRect& rect, std::int32_t align,
                                      bool antialias) {
    DrawCommand& command = record(DrawCommand::Kind::kTextInRect, align, rect, 1);
    command.antialias = antialias;
    // Adding the text leaves the commands alone, so the reference stays valid.
    command.part = addText(text);
    drawWhenDirect();
}

// A text at a point may reach anywhere.
void RecordingDrawContext::textAtPoint(const char* text, const CPoint& point, bool antialias) {
    constexpr double kEverywhere = 1e9;
    DrawCommand& command = record(DrawCommand::Kind::kTextAtPoint, 0,
                                  CRect{point.x, point.y, point.x, point.y}, kEverywhere);
    command.antialias = antialias;
    command.part = addText(text);
    drawWhenDirect();
}

// A bitmap is cut by its destination.
void RecordingDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& destination,
                                      const CPoint& offset, std::uint8_t alpha) {
    DrawCommand& command = record(DrawCommand::Kind::kBitmap, 0, destination, 1);
    command.extra = offset;
    command.alpha = alpha;
    // Taken before the push, this is the index the new image will get.
    command.part = static_cast<std::uint32_t>(list.images.size());
    list.images.push_back(DisplayList::Image{bitmap.sharedPixels(), bitmap.inkBox()});
    drawWhenDirect();
}

}  // namespace platform
