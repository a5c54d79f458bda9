// The draw context's own antialiased one-pixel lines against cairo's stroke
// of the same line in the same state (width 1, square caps, antialiasing,
// colour, OVER, clip): every channel of every pixel within 10 levels, over
// many frames of the meter's traces and over lines that test the edges; and
// a line cut by a clip against the same line whole.
#include <gtest/gtest.h>

#include <cairo.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gui/cairo/cairo_draw_context.h"
#include "platform/gui/font.h"
#include "tools/host/test_signal.h"

namespace {

constexpr int kSize = 400;
constexpr int kTolerance = 10;

struct Segment {
    CPoint from;
    CPoint to;
    CColor color;
};

class Surface {
public:
    Surface(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)) {}
    ~Surface() { cairo_surface_destroy(surface); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // The same pixels in both: a background with some of everything a
    // line can be drawn over (opaque, translucent and empty pixels).
    void fillBackground() {
        static const std::vector<std::uint32_t> background = [] {
            std::vector<std::uint32_t> pixels(kSize * kSize);
            std::srand(7);
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    std::uint32_t alpha = (x / 50 + y / 50) % 3 == 0 ? 255 : std::rand() % 256;
                    std::uint32_t pixel = alpha << 24;
                    for (int shift : {0, 8, 16}) {
                        pixel |= (alpha ? std::rand() % (alpha + 1) : 0) << shift;
                    }
                    pixels[y * kSize + x] = x < kSize / 2 && y < kSize / 2 ? 0xFF000000 : pixel;
                }
            }
            return pixels;
        }();
        cairo_surface_flush(surface);
        auto* data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height(); ++y) {
            std::memcpy(data + y * stride, &background[y * kSize], width() * 4u);
        }
        cairo_surface_mark_dirty(surface);
    }

    // Through the draw context, as the editor draws.
    void drawOwn(const std::vector<Segment>& segments, const CRect* clip) {
        platform::CairoDrawContext context(surface);
        if (clip) context.clipTo(*clip);
        context.setDrawMode(kAntialias);
        for (const Segment& segment : segments) {
            context.setFrameColor(segment.color);
            context.moveTo(segment.from);
            context.lineTo(segment.to);
        }
    }

    // Straight through cairo, in the state the draw context strokes with.
    void drawWithCairo(const std::vector<Segment>& segments, const CRect* clip) {
        cairo_t* cr = cairo_create(surface);
        if (clip) {
            cairo_rectangle(cr, clip->left, clip->top, clip->getWidth(), clip->getHeight());
            cairo_clip(cr);
        }
        cairo_set_line_width(cr, 1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        for (const Segment& segment : segments) {
            const CColor& c = segment.color;
            cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0,
                                  c.alpha / 255.0);
            cairo_move_to(cr, segment.from.x + 0.5, segment.from.y + 0.5);
            cairo_line_to(cr, segment.to.x + 0.5, segment.to.y + 0.5);
            cairo_stroke(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }

    // The largest difference of a channel between two surfaces' pixels.
    int largestDifference(const Surface& other) const {
        const auto* a = cairo_image_surface_get_data(surface);
        const auto* b = cairo_image_surface_get_data(other.surface);
        int bytes = cairo_image_surface_get_stride(surface) * height();
        int largest = 0;
        for (int i = 0; i < bytes; ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
        return largest;
    }

    cairo_surface_t* get() const { return surface; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }

private:
    cairo_surface_t* surface;
};

int LargestDifference(const std::vector<Segment>& segments, const CRect* clip = nullptr,
                      int width = kSize, int height = kSize) {
    Surface own(width, height), cairo(width, height);
    own.fillBackground();
    cairo.fillBackground();
    own.drawOwn(segments, clip);
    cairo.drawWithCairo(segments, clip);
    return own.largestDifference(cairo);
}

// Each channel's largest step in each block of music, as the meter shows it.
std::vector<std::array<double, 2>> BlockPeaks(double sampleRate, int blocks) {
    mv::host::MusicalSignal signal(sampleRate);
    std::vector<std::array<double, 2>> peaks(static_cast<std::size_t>(blocks));
    float last[2] = {0, 0};
    for (auto& peak : peaks) {
        peak = {0, 0};
        for (int i = 0; i < 512; ++i) {
            float sample[2];
            signal.next(sample[0], sample[1]);
            for (int c = 0; c < 2; ++c) {
                peak[c] = std::max(peak[c], std::fabs(static_cast<double>(sample[c] - last[c])));
                last[c] = sample[c];
            }
        }
    }
    return peaks;
}

// The lines of one frame of the display: the ceilings, the traces of the
// 100 blocks up to `newest`, the outline.
std::vector<Segment> FrameLines(const std::vector<std::array<double, 2>>& peaks, int newest,
                                double fullScaleStep) {
    std::vector<Segment> lines{{{100, 15}, {390, 15}, {127, 127, 0, 242}},
                               {{10, 170}, {390, 170}, {127, 127, 0, 242}}};
    for (int channel = 0; channel < 2; ++channel) {
        CColor color = channel == 0 ? CColor{255, 255, 255, 127} : CColor{255, 0, 0, 127};
        auto at = [&](int k) {
            double point = peaks[static_cast<std::size_t>(newest - 99 + k)][channel];
            return CPoint{k / 99.0 * kSize, (1 - point / fullScaleStep) * kSize};
        };
        for (int k = 0; k < 99; ++k) lines.push_back({at(k), at(k + 1), color});
    }
    const CPoint corners[] = {{0, 0}, {399, 0}, {399, 399}, {0, 399}, {0, 0}};
    for (int i = 0; i < 4; ++i) lines.push_back({corners[i], corners[i + 1], {255, 0, 0, 255}});
    return lines;
}

TEST(ThinLines, MatchCairoOverFramesOfTheMetersTraces) {
    for (double sampleRate : {44100.0, 96000.0, 192000.0}) {
        SCOPED_TRACE(sampleRate);
        auto peaks = BlockPeaks(sampleRate, 300);
        for (int newest = 99; newest < 300; newest += 4) {
            int difference = LargestDifference(FrameLines(peaks, newest, 44100 / (2 * sampleRate)));
            ASSERT_LE(difference, kTolerance) << "frame ending at block " << newest;
        }
    }
}

TEST(ThinLines, MatchCairoAtTheEdges) {
    const CColor white{255, 255, 255, 255};
    const CColor halfRed{255, 0, 0, 127};
    const CColor faint{10, 200, 90, 3};
    const CColor none{255, 255, 255, 0};
    const CRect inner{37, 41, 211, 190};
    struct Case {
        const char* what;
        Segment line;
        const CRect* clip;
    } cases[] = {
        {"steep", {{20.3, 10.8}, {23.9, 380.2}, halfRed}, nullptr},
        {"shallow", {{5.5, 100.25}, {390.75, 103.6}, halfRed}, nullptr},
        {"diagonal", {{0, 0}, {399, 399}, white}, nullptr},
        {"backwards", {{300.2, 250.7}, {12.1, 33.3}, halfRed}, nullptr},
        {"shorter than a pixel", {{50.2, 50.3}, {50.6, 50.5}, white}, nullptr},
        {"on pixel edges", {{60.5, 60.5}, {160.5, 60.5}, white}, nullptr},
        {"vertical between pixels", {{70.5, 10}, {70.5, 90}, halfRed}, nullptr},
        {"nearly transparent", {{1, 2}, {300, 150}, faint}, nullptr},
        {"transparent", {{1, 2}, {300, 150}, none}, nullptr},
        {"beyond the edges", {{-250, -30}, {650, 420}, halfRed}, nullptr},
        {"outside the surface", {{-50, -50}, {-10, 500}, white}, nullptr},
        {"across a clip", {{10, 30}, {380, 230}, halfRed}, &inner},
        {"level across a clip", {{20, 100.3}, {300, 100.3}, halfRed}, &inner},
        {"steep across a clip", {{100.4, 0}, {120.6, 399}, white}, &inner},
        {"outside a clip", {{250, 0}, {390, 399}, white}, &inner},
        {"no length", {{80.3, 80.3}, {80.3, 80.3}, white}, nullptr},
        {"level but for a millionth", {{20, 100.3}, {300, 100.300001}, white}, nullptr},
        {"upright but for a hundred-thousandth", {{100.2, 10}, {100.20001, 390}, halfRed}, nullptr},
        {"at 45 degrees between pixels", {{10.3, 20.8}, {200.3, 210.8}, halfRed}, nullptr},
        {"down the last columns to the last row", {{397.6, 300}, {398, 399.8}, halfRed}, nullptr},
    };
    for (const Case& test : cases) {
        EXPECT_LE(LargestDifference({test.line}, test.clip), kTolerance) << test.what;
    }
    const CRect fractional{10.5, 10, 200, 200};
    EXPECT_EQ(LargestDifference({{{0, 20}, {399, 120}, halfRed}}, &fractional), 0)
        << "a clip between pixels is cairo's";
    EXPECT_LE(LargestDifference({{{0, 3}, {40, 7.5}, white}}, nullptr, 9, 5), kTolerance)
        << "a surface of few pixels";
}

// Level and upright lines on pixel centres cover whole pixels, which cairo
// blends exactly as this does: every level the same, at any opacity, over
// every kind of pixel, with runs of odd and even length.
TEST(ThinLines, BlendWholePixelsAsCairoDoes) {
    const CColor colors[] = {{255, 255, 255, 127}, {255, 0, 0, 255},   {40, 90, 250, 60},
                             {0, 255, 0, 200},     {127, 127, 0, 242}, {10, 200, 90, 3}};
    const Segment shapes[] = {{{10, 30}, {390, 30}, {}}, {{11, 77}, {12, 77}, {}},
                              {{5, 120}, {5, 399}, {}},  {{0, 0}, {399, 0}, {}},
                              {{250, 7}, {250, 8}, {}},  {{399, 0}, {399, 399}, {}}};
    for (const CColor& color : colors) {
        for (Segment line : shapes) {
            line.color = color;
            EXPECT_EQ(LargestDifference({line}), 0)
                << line.from.x << "," << line.from.y << " to " << line.to.x << "," << line.to.y
                << " alpha " << int{color.alpha};
        }
    }
}

// Lines at every angle and place, half transparent and opaque, level and
// slanted, one at a time over the background.
TEST(ThinLines, MatchCairoAtAnyAngle) {
    std::srand(11);
    auto coordinate = [] { return std::rand() % 400000 / 1000.0; };
    const CColor colors[] = {{255, 255, 255, 127},
                             {255, 0, 0, 127},
                             {40, 90, 250, 60},
                             {255, 255, 255, 255},
                             {0, 255, 0, 200}};
    for (int n = 0; n < 300; ++n) {
        CPoint from{coordinate(), coordinate()};
        CPoint to{coordinate(), coordinate()};
        if (n % 3 == 1) to.y = from.y;               // level
        if (n % 3 == 2) to.x = from.x + 400.0 / 99;  // a trace's step
        CColor color = colors[n % 5];
        ASSERT_LE(LargestDifference({{from, to, color}}), kTolerance)
            << from.x << "," << from.y << " to " << to.x << "," << to.y << " alpha "
            << int{color.alpha};
    }
}

// A clip leaves each pixel inside it as the whole line lays it, to the last
// bit, wherever it cuts the line: a window redraws what changed cut into
// boxes over the pixels of the frame before.
TEST(ThinLines, CutByAClipLayThePixelsOfTheWholeLine) {
    std::srand(13);
    auto coordinate = [] { return std::rand() % 400000 / 1000.0; };
    std::vector<Segment> lines;
    for (int n = 0; n < 400; ++n) {
        lines.push_back({{coordinate(), coordinate()},
                         {coordinate(), coordinate()},
                         CColor{255, 255, 255, static_cast<std::uint8_t>(20 + n % 100)}});
    }
    Surface whole(kSize, kSize), cut(kSize, kSize);
    whole.fillBackground();
    cut.fillBackground();
    whole.drawOwn(lines, nullptr);
    constexpr double kBox = 37;
    for (double top = 0; top < kSize; top += kBox) {
        for (double left = 0; left < kSize; left += kBox) {
            const CRect box{left, top, left + kBox, top + kBox};
            cut.drawOwn(lines, &box);
        }
    }
    EXPECT_EQ(cut.largestDifference(whole), 0);
}

// A text's clip ends with the text: the lines drawn after it are whole.
TEST(ThinLines, ReachPastAnEarlierText) {
    Surface own(kSize, kSize), cairo(kSize, kSize);
    std::vector<Segment> line{{{0, 100.3}, {399, 120.6}, {255, 255, 255, 255}}};
    for (Surface* surface : {&own, &cairo}) {
        platform::CairoDrawContext context(surface->get());
        CFontDesc font("Courier New", 11, kNormalFace);
        context.setFont(&font);
        context.drawString("label", CRect{10, 10, 60, 25}, kLeftText);
    }
    own.drawOwn(line, nullptr);
    cairo.drawWithCairo(line, nullptr);
    EXPECT_LE(own.largestDifference(cairo), kTolerance);
}

}  // namespace
