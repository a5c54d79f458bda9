// A window's frames drawn only where they differ from the frame before
// (platform::RetainedFrame) against each frame painted whole: every pixel
// the same, frame after frame, through frames drawn whole after a frame
// that mostly changed and back; and what stays the same not drawn again.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/cairo/cairo_draw_context.h"
#include "platform/gui/cairo/retained_frame.h"

namespace {

constexpr int kSize = 200;
constexpr int kFlashFrame = 4;  // a square there in this frame alone
constexpr int kTraceMovesFrom = 6;
constexpr int kTraceStopsAt = 8;
constexpr int kFrames = kTraceStopsAt + platform::RetainedFrame::kLookAgainAfter + 4;
// A pixel of the text that stays the same, and a colour no frame draws.
constexpr int kStillX = 185;
constexpr int kStillY = 8;
constexpr std::uint32_t kMark = 0xFF00FF01;

struct Surface {
    Surface()
        : owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize),
                &cairo_surface_destroy) {}
    cairo_surface_t* get() const { return owned.get(); }

    std::uint32_t at(int x, int y) const {
        cairo_surface_flush(get());
        return row(y)[x];
    }
    void set(int x, int y, std::uint32_t pixel) {
        cairo_surface_flush(get());
        row(y)[x] = pixel;
        cairo_surface_mark_dirty(get());
    }

    std::vector<std::uint32_t> pixels() const {
        cairo_surface_flush(get());
        std::vector<std::uint32_t> words(static_cast<std::size_t>(kSize) * kSize);
        const int stride = cairo_image_surface_get_stride(get());
        for (int y = 0; y < kSize; ++y) {
            std::memcpy(&words[static_cast<std::size_t>(y) * kSize],
                        cairo_image_surface_get_data(get()) + y * stride, kSize * 4u);
        }
        return words;
    }

    std::uint32_t* row(int y) const {
        return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(get()) +
                                                y * cairo_image_surface_get_stride(get()));
    }

    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> owned;
};

// Frame after frame of a picture: some primitives the same in every frame,
// some moving, some changing only their colour, one there in every other
// frame only (so that the frames' lists differ in length). The meter's
// kinds, which the context draws straight into the pixels, and where asked
// shapes that only cairo draws too.
class ChangingPicture : public platform::WindowClient {
public:
    explicit ChangingPicture(bool cairoShapes) : cairoShapes(cairoShapes) {}
    void next() { ++frame; }

    void paint(CDrawContext& context, const CRect& area) override {
        context.setFillColor(kBlackCColor);
        context.drawRect(area, kDrawFilled);
        drawLogoBlock(context);
        drawTexts(context);
        drawTrace(context);
        drawShapes(context);
    }

    platform::TimerTurn timerTurn() override { return {}; }
    CMouseEventResult mouseDown(CPoint, std::int32_t) override { return kMouseEventHandled; }
    void mouseUp(CPoint, std::int32_t) override {}
    void mouseMoved(CPoint, std::int32_t) override {}

private:
    // An opaque image, a pulsing translucent fill over it, a caption over that.
    void drawLogoBlock(CDrawContext& context) {
        logo.draw(&context, CRect{0, 0, 99, 99});
        context.setFillColor(CColor{0, 0, 0, static_cast<std::uint8_t>(60 + 15 * frame)});
        context.drawRect(CRect{0, 0, 60, 50}, kDrawFilled);
        caption.drawAlphaBlend(&context, CRect{0, 0, 99, 99}, CPoint{}, 200);
    }

    void drawTexts(CDrawContext& context) {
        CFontDesc font("Arial", 12, kNormalFace);
        context.setFont(&font);
        context.setDrawMode(kAntialias);
        context.setFontColor(CColor{255, 255, 0, 128});
        context.drawString("the same", CRect{110, 5, 190, 20}, kLeftText);
        context.drawString(std::to_string(frame / 3).c_str(), CRect{110, 25, 150, 40}, kLeftText);
    }

    // A polyline that scrolls a point a frame, as the meter's traces do,
    // in the frames from kTraceMovesFrom to kTraceStopsAt alone.
    void drawTrace(CDrawContext& context) {
        const int scrolled =
            std::clamp(frame, kTraceMovesFrom - 1, kTraceStopsAt) - (kTraceMovesFrom - 1);
        std::mt19937 random(7);
        std::vector<double> heights(60 + 40);
        for (double& height : heights)
            height = 120 + std::uniform_real_distribution(0.0, 70.0)(random);
        context.setDrawMode(kAntialias);
        context.setFrameColor(CColor{255, 255, 255, 127});
        context.moveTo(CPoint{0, heights[scrolled]});
        for (int i = 1; i < 40; ++i) {
            context.lineTo(CPoint{i * 200.0 / 39, heights[scrolled + i]});
        }
    }

    void drawShapes(CDrawContext& context) {
        context.setFillColor(frame < 5 ? CColor{0, 255, 0, 90} : CColor{0, 0, 255, 90});
        context.drawRect(CRect{100, 150, 140, 170}, kDrawFilled);
        // Far from where it was the frame before.
        const double jump = 10 + 45 * (frame % 4);
        context.drawRect(CRect{jump, 100, jump + 8, 108}, kDrawFilled);
        // Its lower pixels in the row of tiles below its own.
        context.setDrawMode(kAntialias);
        context.setFrameColor(kWhiteCColor);
        const double level = frame < 6 ? 79.2 : 70.2;
        context.moveTo(CPoint{100, level});
        context.lineTo(CPoint{140, level});
        if (cairoShapes) {
            drawCairoShapes(context);
        }
        if (frame % 2 == 1) {
            context.setFillColor(CColor{255, 128, 0, 255});
            context.drawRect(CRect{175.0 + frame, 48, 178.0 + frame, 51}, kDrawFilled);
        }
        if (frame == kFlashFrame) {
            context.setFillColor(CColor{255, 0, 255, 255});
            context.drawRect(CRect{20, 66, 28, 74}, kDrawFilled);
        }
    }

    void drawCairoShapes(CDrawContext& context) {
        context.setDrawMode(kAntialias);
        context.setLineWidth(3);
        context.setFrameColor(CColor{0, 200, 255, 255});
        context.moveTo(CPoint{10 + 3.5 * frame, 195});
        context.lineTo(CPoint{60, 105.3});
        context.setLineWidth(1);
        context.setDrawMode(kCopyMode);
        context.moveTo(CPoint{150, 100});
        context.lineTo(CPoint{199, 110.0 + frame});
        context.setDrawMode(kAntialias);
        context.setFrameColor(kWhiteCColor);
        context.drawEllipse(CRect{120 + 2.0 * (frame / 2), 70, 160.5, 100.5}, kDrawStroked);
        context.setFillColor(CColor{255, 0, 0, 160});
        context.drawArc(CRect{160, 60, 190, 90}, 30, 200, kDrawFilled);
        context.drawRect(CRect{100.25, 120.5, 140.75, 140.25}, kDrawFilledAndStroked);
        context.drawPoint(CPoint{150.0 + frame, 45}, CColor{255, 128, 0, 255});
        // A text at a point may reach anywhere.
        if (frame >= 8) {
            context.drawString("at a point", CPoint{120, 60}, true);
        }
    }

    bool cairoShapes;
    int frame = 0;
    CBitmap logo{0};
    CBitmap caption{2};
};

// The pixels of a frame painted whole, as a fresh context over fresh pixels.
std::vector<std::uint32_t> PaintedWhole(platform::WindowClient& client) {
    Surface surface;
    {
        platform::CairoDrawContext context(surface.get());
        client.paint(context, CRect{0, 0, kSize, kSize});
    }
    return surface.pixels();
}

// Where cairo drew, the frame is drawn again whole: the same pixels still.
TEST(RetainedFrame, DrawsTheSamePixelsAsAWholePaintFrameAfterFrame) {
    for (bool cairoShapes : {false, true}) {
        SCOPED_TRACE(cairoShapes ? "with shapes only cairo draws" : "the meter's kinds");
        ChangingPicture picture(cairoShapes);
        Surface kept;
        platform::RetainedFrame retained(kept.get());
        for (int frame = 0; frame < kFrames; ++frame, picture.next()) {
            if (frame == kFlashFrame) {
                // A part asked for alone, with a square there only now:
                // drawn there, and everything at the next paint.
                retained.paint(picture, platform::PixelBox{0, 0, 100, 110});
                continue;
            }
            // A mark where the still text lies shows whether it is drawn again.
            const std::uint32_t underMark = kept.at(kStillX, kStillY);
            kept.set(kStillX, kStillY, kMark);
            retained.paint(picture, platform::PixelBox{0, 0, kSize, kSize});
            const bool markLeft = kept.at(kStillX, kStillY) == kMark;
            if (markLeft) {
                kept.set(kStillX, kStillY, underMark);
            }
            const std::vector<std::uint32_t> now = kept.pixels();
            const std::vector<std::uint32_t> whole = PaintedWhole(picture);
            int wrong = 0;
            for (std::size_t at = 0; at < now.size(); ++at) wrong += now[at] != whole[at];
            EXPECT_EQ(wrong, 0) << "frame " << frame;
            // Only what changed is drawn again, not the still text; once the
            // trace moved, frames are drawn whole until one is recorded to
            // look again and the trace stands still. Where cairo drew, all
            // is drawn again.
            const bool drawnWhole =
                cairoShapes || frame == 0 || frame == kFlashFrame + 1 ||
                (frame > kTraceMovesFrom &&
                 frame <= kTraceMovesFrom + platform::RetainedFrame::kLookAgainAfter);
            EXPECT_EQ(markLeft, !drawnWhole) << "frame " << frame;
        }
    }
}

}  // namespace
