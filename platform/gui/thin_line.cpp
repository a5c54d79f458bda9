#include "platform/gui/thin_line.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr std::uint8_t kMostOpaqueSlanted = 127;
// Ends nearer than this across (or down) draw a level (or upright) line: a
// slant so slight changes no pixel, and would only divide by almost nothing.
constexpr double kLeastSlant = 1.0 / (1 << 20);
// Far beyond any surface, and well within what a pixel index holds.
constexpr double kFarthest = 1 << 24;

// floor() for coordinates within kFarthest and a little beyond.
int Floor(double value) {
    auto truncated = static_cast<int>(value);
    return truncated - (value < truncated);
}

int Ceil(double value) {
    return -Floor(-value);
}

std::uint32_t Coverage(double area) {
    return static_cast<std::uint32_t>(std::min(std::fabs(area), 1.0) * 255 + 0.5);
}

bool Far(CPoint point) {
    return !(std::fabs(point.x) < kFarthest && std::fabs(point.y) < kFarthest);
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
    bool slanted = std::fabs(dx) >= kLeastSlant && std::fabs(dy) >= kLeastSlant;
    if ((dx == 0 && dy == 0) || (slanted && color.alpha > kMostOpaqueSlanted) || Far(from) ||
        Far(to)) {
        return false;
    }
    if (clip.isEmpty() || color.alpha == 0) {
        return true;
    }
    setColor(color);
    if (!slanted) {
        fillBox(pixels, clip, CPoint{std::min(from.x, to.x) - 0.5, std::min(from.y, to.y) - 0.5},
                CPoint{std::max(from.x, to.x) + 0.5, std::max(from.y, to.y) + 0.5});
        return true;
    }
    fillSlanted(pixels, clip, from, to);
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

// A run of cells that a box covers by the same share.
struct Span {
    int begin;
    int end;
    double share;
};

// The cells from `from` to `to` in up to three runs (the first cell, those
// wholly within, the last), cut to the cells from low to high; returns how
// many runs are left.
int SpansOf(double from, double to, int low, int high, Span (&spans)[3]) {
    int first = Floor(from);
    int last = Ceil(to) - 1;
    Span all[3] = {{first, first + 1, std::min(to, first + 1.0) - from},
                   {first + 1, last, 1.0},
                   {last, last + 1, to - last}};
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

// A slanted line walks the axis it spans more of, one scanline (a row of
// pixels for a steep line, a column for a shallow one) a step: t along that
// axis, u across it, cells along u. The slope du/dt is then at most 1, so a
// scanline meets at most four cells of the rectangle: the rectangle is at
// most sqrt(2) wide across a scanline and drifts at most 1 within one.

// Four values at once, one a cell of a scanline, and four pixels' bytes.
using Lanes = float __attribute__((vector_size(16)));
using WholeLanes = std::int32_t __attribute__((vector_size(16)));
using FourPixelBytes = std::uint8_t __attribute__((vector_size(16)));

// The boundaries right of a scanline's four cells, from its first cell.
constexpr Lanes kBoundaries = {1, 2, 3, 4};

Lanes Broadcast(float value) {
    return Lanes{value, value, value, value};
}
Lanes Max(Lanes a, Lanes b) {
    return a > b ? a : b;
}
Lanes Min(Lanes a, Lanes b) {
    return a < b ? a : b;
}

// The premultiplied source's channels, once for each of two pixels.
TwoPixels SourcePair(std::uint64_t source) {
    const std::uint64_t both[2] = {source, source};
    TwoPixels pair;
    std::memcpy(&pair, both, sizeof pair);
    return pair;
}

// Two cells' coverage, given twice each, in the four lanes of each's pixel.
[[gnu::always_inline]] inline TwoPixels PixelLanes(WholeLanes twice) {
    return reinterpret_cast<TwoPixels>(twice | twice << 16);
}

// Four pixels with the source laid over each, scaled by its coverage (0
// to 255) first.
[[gnu::always_inline]] inline FourPixelBytes LaidOverFour(FourPixelBytes pixels, TwoPixels source,
                                                          WholeLanes coverage) {
    const FourPixelBytes zero{};
    auto low = reinterpret_cast<TwoPixels>(__builtin_shufflevector(
        pixels, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
    auto high = reinterpret_cast<TwoPixels>(__builtin_shufflevector(
        pixels, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
    low = LaidOver(
        low,
        ScaledLanes(source, PixelLanes(__builtin_shufflevector(coverage, coverage, 0, 0, 1, 1))));
    high = LaidOver(
        high,
        ScaledLanes(source, PixelLanes(__builtin_shufflevector(coverage, coverage, 2, 2, 3, 3))));
    return __builtin_shufflevector(reinterpret_cast<FourPixelBytes>(low),
                                   reinterpret_cast<FourPixelBytes>(high), 0, 2, 4, 6, 8, 10, 12,
                                   14, 16, 18, 20, 22, 24, 26, 28, 30);
}

// The pixels of scanlines that are rows (a steep line's), their cells side
// by side, or columns (a shallow line's), their cells one above another.
template <bool kRows>
struct Scanlines {
    static double t(CPoint point) { return kRows ? point.y : point.x; }
    static double u(CPoint point) { return kRows ? point.x : point.y; }
    static int scanBegin(const PixelBox& clip) { return kRows ? clip.top : clip.left; }
    static int scanEnd(const PixelBox& clip) { return kRows ? clip.bottom : clip.right; }
    static int cellBegin(const PixelBox& clip) { return kRows ? clip.left : clip.top; }
    static int cellEnd(const PixelBox& clip) { return kRows ? clip.right : clip.bottom; }
    static std::uint32_t& at(PixelRows pixels, int scan, int cell) {
        return kRows ? pixels.row(scan)[cell] : pixels.row(cell)[scan];
    }
    // The four cells from `cell` on.
    static FourPixelBytes four(PixelRows pixels, int scan, int cell) {
        FourPixelBytes bytes;
        if constexpr (kRows) {
            std::memcpy(&bytes, &at(pixels, scan, cell), sizeof bytes);
        } else {
            const std::uint32_t words[4] = {at(pixels, scan, cell), at(pixels, scan, cell + 1),
                                            at(pixels, scan, cell + 2), at(pixels, scan, cell + 3)};
            std::memcpy(&bytes, words, sizeof bytes);
        }
        return bytes;
    }
    static void setFour(PixelRows pixels, int scan, int cell, FourPixelBytes bytes) {
        if constexpr (kRows) {
            std::memcpy(&at(pixels, scan, cell), &bytes, sizeof bytes);
        } else {
            std::uint32_t words[4];
            std::memcpy(words, &bytes, sizeof words);
            at(pixels, scan, cell) = words[0];
            at(pixels, scan, cell + 1) = words[1];
            at(pixels, scan, cell + 2) = words[2];
            at(pixels, scan, cell + 3) = words[3];
        }
    }
};

// A side of the line's rectangle: from `top` to `bottom` along t, from
// u = `start` on, `slope` across per step along. Its piece in a scanline
// adds to the area left of each cell boundary as its `side` says: +1 on
// the side of lower u (whose right is inside), -1 on the other. Its
// spread is side / 2 |slope|: a boundary that cuts the piece leaves
// spread (boundary - the piece's low u)^2 of the area left of it.
struct Edge {
    double top;
    double bottom;
    double start;
    double slope;
    float lowDrift;  // the lower of 0 and slope
    float across;    // |slope|
    float side;
    float spread;
};

Edge EdgeOf(const double (&top)[2], const double (&bottom)[2], double slope, float side,
            double spread) {
    return Edge{top[0],
                bottom[0],
                top[1],
                slope,
                static_cast<float>(std::min(slope, 0.0)),
                static_cast<float>(std::fabs(slope)),
                side,
                static_cast<float>(side * spread)};
}

// The rectangle in scanline terms.
struct Slant {
    Edge edges[4];  // the long sides, the top cap, the bottom cap
    double top;     // its first and last t
    double bottom;
    double fullTop;  // from here to fullBottom, both long sides bound it
    double fullBottom;
    double slope;    // of the long sides
    double width;    // across a scanline, from one long side to the other
    double lowSide;  // u of the long side of lower u at t = 0
};

template <typename Axes>
Slant SlantOf(CPoint from, CPoint to) {
    if (Axes::t(from) > Axes::t(to)) std::swap(from, to);
    double t0 = Axes::t(from), u0 = Axes::u(from), t1 = Axes::t(to), u1 = Axes::u(to);
    double dt = t1 - t0;
    double du = u1 - u0;
    double halfPerLength = 0.5 / std::sqrt(dt * dt + du * du);
    // Half a pixel along the line (a, b) and half a pixel across it (-b, a).
    double a = dt * halfPerLength;
    double b = du * halfPerLength;
    double slope = du / dt;
    double capSlope = -dt / du;
    // The corners (t, u): the line's ends half a pixel beyond, less and
    // more half a pixel across.
    const double startHigh[2] = {t0 - a - b, u0 - b + a};
    const double startLow[2] = {t0 - a + b, u0 - b - a};
    const double endHigh[2] = {t1 + a - b, u1 + b + a};
    const double endLow[2] = {t1 + a + b, u1 + b - a};
    // A cap's upper corner is on the side of higher u when the line goes
    // that way, which puts the top cap on the side of lower u.
    bool up = b > 0;
    float capSide = up ? 1 : -1;
    double longSpread = std::fabs(capSlope) / 2;
    double capSpread = std::fabs(slope) / 2;
    Slant slant;
    slant.edges[0] = EdgeOf(startHigh, endHigh, slope, -1, longSpread);
    slant.edges[1] = EdgeOf(startLow, endLow, slope, 1, longSpread);
    slant.edges[2] = up ? EdgeOf(startHigh, startLow, capSlope, capSide, capSpread)
                        : EdgeOf(startLow, startHigh, capSlope, capSide, capSpread);
    slant.edges[3] = up ? EdgeOf(endHigh, endLow, capSlope, -capSide, capSpread)
                        : EdgeOf(endLow, endHigh, capSlope, -capSide, capSpread);
    slant.slope = slope;
    slant.width = 1 / (2 * a);
    slant.top = t0 - a - std::fabs(b);
    slant.bottom = t1 + a + std::fabs(b);
    slant.fullTop = t0 - a + std::fabs(b);
    slant.fullBottom = t1 + a - std::fabs(b);
    slant.lowSide = u0 - slope * t0 - slant.width / 2;
    return slant;
}

// The first of the four cells that a scanline's part of the rectangle lies in.
int FirstCell(const Slant& slant, int scan) {
    return Floor(slant.lowSide + slant.slope * scan + std::min(slant.slope, 0.0));
}

// What a side's piece in one scanline leaves inside left of each cell
// boundary, `past` the piece's low u: over a height h (negative on the
// side of higher u) it leaves h (boundary - the piece's middle) where the
// boundary is past it, and spread past^2 where the boundary cuts it.
// Written as spread cut^2 + h (past beyond the piece) with the cut at most
// the piece's width, that is both.
Lanes AreaLeftOf(Lanes past, float across, float height, float spread) {
    Lanes zero{};
    Lanes cut = Min(Max(past, zero), Broadcast(across));
    return Broadcast(spread) * cut * cut + Broadcast(height) * Max(past - Broadcast(across), zero);
}

// Coverage 0 to 255 of the four cells whose right boundaries have `left`
// of the rectangle's part in a scanline left of them.
WholeLanes CoverageOf(Lanes left) {
    Lanes cells = left - __builtin_shufflevector(left, Lanes{}, 4, 0, 1, 2);
    return __builtin_convertvector(cells * 255 + 0.5f, WholeLanes);
}

// A scanline that a cap or an end of a long side crosses: what each side's
// piece within it leaves left of each boundary, from its first cell.
WholeLanes EndScan(const Slant& slant, int scan, int first) {
    Lanes left{};
    for (const Edge& edge : slant.edges) {
        double start = std::max(edge.top, static_cast<double>(scan));
        double height = std::min(edge.bottom, scan + 1.0) - start;
        if (!(height > 0)) continue;
        double low = edge.start - first + (start - edge.top) * edge.slope;
        auto piece = static_cast<float>(height);
        left += AreaLeftOf(kBoundaries - static_cast<float>(low) - piece * edge.lowDrift,
                           piece * edge.across, piece * edge.side, edge.spread);
    }
    return CoverageOf(left);
}

// Lays the source over a scanline's four cells from `first` at their
// coverage, the cells within the clip.
template <typename Axes>
[[gnu::always_inline]] inline void LayCells(PixelRows pixels, int scan, int first,
                                            WholeLanes coverage, int cellBegin, int cellEnd,
                                            TwoPixels source) {
    if (first >= cellBegin && first + 4 <= cellEnd) {
        Axes::setFour(pixels, scan, first,
                      LaidOverFour(Axes::four(pixels, scan, first), source, coverage));
        return;
    }
    for (int i = 0; i < 4; ++i) {
        int cell = first + i;
        if (coverage[i] != 0 && cell >= cellBegin && cell < cellEnd) {
            std::uint32_t& pixel = Axes::at(pixels, scan, cell);
            FourPixelBytes bytes{};
            std::memcpy(&bytes, &pixel, sizeof pixel);
            bytes = LaidOverFour(bytes, source, WholeLanes{coverage[i]});
            std::memcpy(&pixel, &bytes, sizeof pixel);
        }
    }
}

// The scanlines from first to end, which both long sides cross from top to
// bottom: the pieces of the two sides, the far one `width` beyond the near
// one, with the near one's cell and place in it walked a scanline at a time.
template <typename Axes>
void FullScans(PixelRows pixels, const Slant& slant, int first, int end, int cellBegin, int cellEnd,
               TwoPixels source) {
    const Edge& side = slant.edges[1];  // both long sides drift and spread alike
    const Lanes farBoundaries = kBoundaries - static_cast<float>(slant.width);
    int cell = FirstCell(slant, first);
    double at = slant.lowSide + slant.slope * first + std::min(slant.slope, 0.0) - cell;
    for (int scan = first; scan < end; ++scan) {
        Lanes place = Broadcast(static_cast<float>(at));
        WholeLanes coverage =
            CoverageOf(AreaLeftOf(kBoundaries - place, side.across, 1, side.spread) -
                       AreaLeftOf(farBoundaries - place, side.across, 1, side.spread));
        LayCells<Axes>(pixels, scan, cell, coverage, cellBegin, cellEnd, source);
        at += slant.slope;
        if (at >= 1) {
            at -= 1;
            ++cell;
        } else if (at < 0) {
            at += 1;
            --cell;
        }
    }
}

template <typename Axes>
void FillSlanted(PixelRows pixels, const PixelBox& clip, CPoint from, CPoint to, TwoPixels source) {
    Slant slant = SlantOf<Axes>(from, to);
    int cellBegin = Axes::cellBegin(clip);
    int cellEnd = Axes::cellEnd(clip);
    int first = std::max(Axes::scanBegin(clip), Floor(slant.top));
    int end = std::min(Axes::scanEnd(clip), Floor(slant.bottom) + 1);
    int fullFirst = std::clamp(Ceil(slant.fullTop), first, std::max(first, end));
    int fullEnd = std::clamp(Floor(slant.fullBottom), fullFirst, std::max(fullFirst, end));
    auto endScans = [&](int from, int to) {
        for (int scan = from; scan < to; ++scan) {
            int cell = FirstCell(slant, scan);
            LayCells<Axes>(pixels, scan, cell, EndScan(slant, scan, cell), cellBegin, cellEnd,
                           source);
        }
    };
    endScans(first, fullFirst);
    FullScans<Axes>(pixels, slant, fullFirst, fullEnd, cellBegin, cellEnd, source);
    endScans(fullEnd, end);
}

}  // namespace

void ThinLineRaster::fillSlanted(PixelRows pixels, const PixelBox& clip, CPoint from, CPoint to) {
    if (std::fabs(to.y - from.y) >= std::fabs(to.x - from.x)) {
        FillSlanted<Scanlines<true>>(pixels, clip, from, to, SourcePair(source));
    } else {
        FillSlanted<Scanlines<false>>(pixels, clip, from, to, SourcePair(source));
    }
}

}  // namespace platform
