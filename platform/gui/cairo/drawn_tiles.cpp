/*
 * Makes repeated clearing of a surface cheap by remembering which tiles were drawn on since it was
 * last filled whole with one value. Filling again with that value rewrites only marked tiles; a
 * whole fill with another value becomes the new blank and clears the marks. Drawing done elsewhere
 * must be reported through markDrawn, or a later fill leaves its pixels standing.
 */
#include "platform/gui/cairo/drawn_tiles.h"

#include <algorithm>
#include <cstddef>

namespace platform {

DrawnTiles::DrawnTiles(int width, int height)
    : surface{0, 0, std::max(width, 0), std::max(height, 0)},
      tilesWide((surface.right + kTile - 1) / kTile),
      tilesHigh((surface.bottom + kTile - 1) / kTile),
      marked(static_cast<std::size_t>(tilesWide) * static_cast<std::size_t>(tilesHigh), 0) {}

// Rounds outwards to every tile touched: were tiles 32 pixels, 40 to 100 would give tiles 1 up to
// but not including 4. Division rounds towards zero, so callers first cut the box to the surface.
PixelBox DrawnTiles::tilesOf(const PixelBox& box) const {
    return PixelBox{box.left / kTile, box.top / kTile, (box.right + kTile - 1) / kTile,
                    (box.bottom + kTile - 1) / kTile};
}

void DrawnTiles::markDrawn(const PixelBox& box) {
    const PixelBox inside = Intersection(box, surface);
    if (inside.isEmpty()) {
        return;
    }
    const PixelBox tiles = tilesOf(inside);
    for (int row = tiles.top; row < tiles.bottom; ++row) {
        std::fill_n(marked.begin() + row * tilesWide + tiles.left, tiles.right - tiles.left, 1);
    }
}

void DrawnTiles::fill(PixelRows pixels, PixelBox box, std::uint32_t value) {
    box = Intersection(box, surface);
    if (box.isEmpty()) {
        return;
    }
    if (known && value == blank) {
        fillMarked(pixels, box, value);
        return;
    }
    for (int y = box.top; y < box.bottom; ++y) {
        FillPixels(pixels.row(y) + box.left, static_cast<std::size_t>(box.right - box.left), value);
    }
    if (box.left == surface.left && box.top == surface.top && box.right == surface.right &&
        box.bottom == surface.bottom) {
        known = true;
        blank = value;
        std::fill(marked.begin(), marked.end(), 0);
    } else {
        // A partial fill with a value other than the blank counts as drawing.
        markDrawn(box);
    }
}

void DrawnTiles::fillMarked(PixelRows pixels, const PixelBox& box, std::uint32_t value) {
    const PixelBox tiles = tilesOf(box);
    for (int row = tiles.top; row < tiles.bottom; ++row) {
        std::uint8_t* marks = &marked[static_cast<std::size_t>(row) * tilesWide];
        const int top = std::max(box.top, row * kTile);
        const int bottom = std::min(box.bottom, (row + 1) * kTile);
        // The last row of tiles may be cut short by the surface, so reaching its edge counts as
        // whole.
        const bool wholeHeight =
            top == row * kTile && bottom == std::min((row + 1) * kTile, surface.bottom);
        int column = tiles.left;
        while (column < tiles.right) {
            if (!marks[column]) {
                ++column;
                continue;
            }
            int end = column + 1;  // a run of marked tiles
            while (end < tiles.right && marks[end]) ++end;
            const int left = std::max(box.left, column * kTile);
            const int right = std::min(box.right, end * kTile);
            for (int y = top; y < bottom; ++y) {
                FillPixels(pixels.row(y) + left, static_cast<std::size_t>(right - left), value);
            }
            for (; column < end; ++column) {
                const bool wholeWidth = box.left <= column * kTile &&
                                        std::min((column + 1) * kTile, surface.right) <= box.right;
                // A tile only partly inside the box may still hold drawing outside it and stays
                // marked.
                if (wholeHeight && wholeWidth) {
                    marks[column] = 0;
                }
            }
        }
    }
}

}  // namespace platform
