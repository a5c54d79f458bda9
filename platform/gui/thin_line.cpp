#include "platform/gui/thin_line.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr std::uint8_t kMostOpaqueSlanted = 127;

// floor() for the coordinates a draw context hands down, all well within
// the range of int.
int Floor(double value) {
    auto truncated = static_cast<int>(value);
    return truncated - (value < truncated);
}

}  // namespace

bool ThinLineRaster::draw(PixelRows pixels, const PixelBox& clip, CPoint from, CPoint to,
                          CColor color) {
    double dx = to.x - from.x;
    double dy = to.y - from.y;
    // cairo covers level and upright lines exactly, as this does. Slanted
    // ones it samples in sub-rows, which differs from the exact area by up
    // to 18 levels of coverage: only colours of at most half opacity keep
    // that within 10 levels of the picture.
    bool slanted = dx != 0 && dy != 0;
    if ((dx == 0 && dy == 0) || (slanted && color.alpha > kMostOpaqueSlanted)) {
        return false;
    }
    if (clip.right <= clip.left || clip.bottom <= clip.top || color.alpha == 0) {
        return true;
    }
    setColor(color);
    if (!slanted) {
        fillBox(pixels, clip, CPoint{std::min(from.x, to.x) - 0.5, std::min(from.y, to.y) - 0.5},
                CPoint{std::max(from.x, to.x) + 0.5, std::max(from.y, to.y) + 0.5});
        return true;
    }
    // Half a pixel along the line and half a pixel across it.
    double length = std::sqrt(dx * dx + dy * dy);
    double alongX = dx / length / 2;
    double alongY = dy / length / 2;
    const CPoint corners[4] = {{from.x - alongX - alongY, from.y - alongY + alongX},
                               {to.x + alongX - alongY, to.y + alongY + alongX},
                               {to.x + alongX + alongY, to.y + alongY - alongX},
                               {from.x - alongX + alongY, from.y - alongY - alongX}};
    fillSlanted(pixels, clip, corners);
    return true;
}

void ThinLineRaster::setColor(CColor newColor) {
    if (newColor == color) {
        return;
    }
    color = newColor;
    source = Spread(PremultipliedPixel(color));
}

// The source scaled by a coverage (above 0), and what it leaves of the
// pixel it is laid over.
inline Cover ThinLineRaster::coverAt(std::uint32_t coverage) const {
    return CoverOf(coverage == 255 ? source : Scale(source, coverage));
}

namespace {

std::uint32_t Coverage(float area) {
    return static_cast<std::uint32_t>(std::min(std::fabs(area), 1.0f) * 255 + 0.5f);
}

// A run of cells that a box covers by the same share.
struct Span {
    int begin;
    int end;
    float share;
};

// The cells from `from` to `to` in up to three runs (the first cell, those
// wholly within, the last), cut to the cells from low to high; returns how
// many runs are left.
int SpansOf(double from, double to, int low, int high, Span (&spans)[3]) {
    int first = Floor(from);
    int last = -Floor(-to) - 1;
    Span all[3] = {{first, first + 1, static_cast<float>(std::min(to, first + 1.0) - from)},
                   {first + 1, last, 1.0f},
                   {last, last + 1, static_cast<float>(to - last)}};
    int count = first == last ? 1 : 3;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        Span span{std::max(all[i].begin, low), std::min(all[i].end, high), all[i].share};
        if (span.begin < span.end) spans[kept++] = span;
    }
    return kept;
}

}  // namespace

void ThinLineRaster::fillBox(PixelRows pixels, const PixelBox& clip, CPoint topLeft,
                             CPoint bottomRight) {
    Span rows[3];
    Span columns[3];
    int rowCount = SpansOf(topLeft.y, bottomRight.y, clip.top, clip.bottom, rows);
    int columnCount = SpansOf(topLeft.x, bottomRight.x, clip.left, clip.right, columns);
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            std::uint32_t coverage = Coverage(rows[r].share * columns[c].share);
            if (coverage == 0) continue;
            Cover cover = coverAt(coverage);
            for (int y = rows[r].begin; y < rows[r].end; ++y) {
                LayRun(pixels.row(y) + columns[c].begin, columns[c].end - columns[c].begin, cover);
            }
        }
    }
}

namespace {

// The area sums of the row being drawn, cell 0 at the clip's left edge, and
// the cells from `from` to `to` that hold any.
struct RowSums {
    float* cells;
    int left;
    int right;
    int from;
    int to;
};

// Spreads the signed area an edge piece of a row leaves to its right over
// the cells from first to end that it crosses, so that the running sum
// along the row is each cell's coverage: within one cell, by where it
// crosses it; across several, a triangle's area to the first and the last
// and an even strip to those in between. The piece runs from x0 to x1 over
// height (negative upwards).
template <typename Add>
void SpreadAcross(double x0, double x1, float height, int first, int end, Add add) {
    auto perCell = static_cast<float>(1 / std::abs(x1 - x0));
    auto firstPart = static_cast<float>(std::min(x0, x1) - first);
    float firstArea = perCell * (1 - firstPart) * (1 - firstPart) / 2;
    auto lastPart = static_cast<float>(std::max(x0, x1) - end + 1);
    float lastArea = perCell * lastPart * lastPart / 2;
    float sum = perCell * (1.5f - firstPart);
    add(first, height * firstArea);
    add(first + 1, height * (sum - firstArea));
    for (int x = first + 2; x < end - 1; ++x) add(x, height * perCell);
    sum += perCell * static_cast<float>(std::max(end - first - 3, 0));
    add(end - 1, height * (1 - sum - lastArea));
    add(end, height * lastArea);
}

// Most pieces lie within one cell: those inline.
template <typename Add>
[[gnu::always_inline]] inline void SpreadPiece(double x0, double x1, float height, int first,
                                               int end, Add add) {
    if (end <= first + 1) {
        auto within = static_cast<float>((x0 + x1) / 2 - first);
        add(first, height * (1 - within));
        add(first + 1, height * within);
    } else {
        SpreadAcross(x0, x1, height, first, end, add);
    }
}

// Adds area to a cell, one left of the clip to its first cell and one right
// of it to none.
void AddToCell(RowSums& sums, int x, float area) {
    if (x >= sums.right) {
        // Right of the clip: no pixel takes it, but the sum runs to the edge.
        sums.to = sums.right - sums.left - 1;
        return;
    }
    int cell = std::max(x - sums.left, 0);  // left of the clip, it counts from the clip's edge on
    sums.cells[cell] += area;
    sums.from = std::min(sums.from, cell);
    sums.to = std::max(sums.to, cell);
}

// A piece from cell first to end that reaches beyond the clip; kept out of
// line, as few pieces do.
[[gnu::noinline]] void AddClippedPiece(RowSums& sums, double x0, double x1, float height, int first,
                                       int end) {
    SpreadPiece(x0, x1, height, first, end,
                [&sums](int x, float area) { AddToCell(sums, x, area); });
}

// Adds an edge piece of the row, from x0 to x1 over height.
[[gnu::always_inline]] inline void AddPiece(RowSums& sums, double x0, double x1, float height) {
    int first = Floor(std::min(x0, x1));
    int end = std::max(-Floor(-std::max(x0, x1)), first + 1);
    if (first < sums.left || end >= sums.right) {
        AddClippedPiece(sums, x0, x1, height, first, end);
        return;
    }
    // All within the clip: the cells as they are.
    sums.from = std::min(sums.from, first - sums.left);
    sums.to = std::max(sums.to, end - sums.left);
    float* row = sums.cells - sums.left;
    SpreadPiece(x0, x1, height, first, end, [row](int x, float area) { row[x] += area; });
}

}  // namespace

void ThinLineRaster::fillSlanted(PixelRows pixels, const PixelBox& clip,
                                 const CPoint (&corners)[4]) {
    Edge edges[4];
    int edgeCount = 0;
    double top = corners[0].y;
    double bottom = corners[0].y;
    for (int i = 0; i < 4; ++i) {
        const CPoint& a = corners[i];
        const CPoint& b = corners[(i + 1) % 4];
        top = std::min(top, a.y);
        bottom = std::max(bottom, a.y);
        if (a.y != b.y) {
            const CPoint& upper = a.y < b.y ? a : b;
            double slope = (b.x - a.x) / (b.y - a.y);
            edges[edgeCount++] =
                Edge{upper.y, std::max(a.y, b.y), upper.x, slope, a.y < b.y ? 1.0f : -1.0f};
        }
    }
    if (!(coversColor == color)) {
        covers[0] = kNoCover;
        for (std::uint32_t coverage = 1; coverage < 256; ++coverage) {
            covers[coverage] = coverAt(coverage);
        }
        coversColor = color;
    }
    int width = clip.right - clip.left;
    cells.resize(static_cast<std::size_t>(width));
    RowSums sums{cells.data(), clip.left, clip.right, 0, 0};
    int firstRow = std::max(clip.top, Floor(top));
    int endRow = std::min(clip.bottom, Floor(bottom) + 1);
    // The rows that both long sides cross from top to bottom, and no end:
    // their pieces need no cut.
    int middleFirst = 0;
    int middleEnd = 0;
    if (edgeCount == 4) {
        middleFirst = std::max(-Floor(-edges[0].top), -Floor(-edges[2].top));
        middleEnd = std::min(Floor(edges[0].bottom), Floor(edges[2].bottom));
    }
    for (int y = firstRow; y < endRow; ++y) {
        sums.from = width;
        sums.to = -1;
        if (y >= middleFirst && y < middleEnd) {
            const Edge& one = edges[0];
            const Edge& other = edges[2];
            AddPiece(sums, one.x + (y - one.top) * one.slope,
                     one.x + (y + 1.0 - one.top) * one.slope, one.direction);
            AddPiece(sums, other.x + (y - other.top) * other.slope,
                     other.x + (y + 1.0 - other.top) * other.slope, other.direction);
        } else {
            for (int i = 0; i < edgeCount; ++i) {
                const Edge& edge = edges[i];
                double low = std::max(edge.top, static_cast<double>(y));
                double high = std::min(edge.bottom, y + 1.0);
                if (low < high) {
                    AddPiece(sums, edge.x + (low - edge.top) * edge.slope,
                             edge.x + (high - edge.top) * edge.slope,
                             edge.direction * static_cast<float>(high - low));
                }
            }
        }
        // Blends the source over each pixel by the coverage its area sum
        // gives, and leaves the sums zero for the next row.
        std::uint32_t* row = pixels.row(y) + clip.left;
        float sum = 0;
        auto coverageOf = [&sum, &sums](int cell) {
            sum += sums.cells[cell];
            sums.cells[cell] = 0;
            return Coverage(sum);
        };
        int cell = sums.from;
        for (; cell < sums.to; cell += 2) {
            std::uint32_t first = coverageOf(cell);
            std::uint32_t second = coverageOf(cell + 1);
            if ((first | second) != 0) LayPair(row + cell, covers[first], covers[second]);
        }
        if (cell == sums.to) {
            std::uint32_t last = coverageOf(cell);
            if (last != 0) LayOne(row[cell], covers[last]);
        }
    }
}

}  // namespace platform
