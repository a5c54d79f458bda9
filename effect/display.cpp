// The graph display, drawn once per frame of the editor: the pulsing logo
// block and the version label, the history step, the legend, the two
// ceilings with their labels, the two traces and the frame.
#include <cmath>

#include "effect/runel_effect.h"

void TRunelEffect::DoGfx(double, double) {
    BeginFrame();
    ColorRed = 0;
    ColorGreen = 0;
    ColorBlue = 0;
    PenX = 0;
    PenY = 0;
    ColorAlpha = 1;
    SetFont(0, 10000, 13, 0);
    ColorRed = 1;
    ColorGreen = 1;
    ColorBlue = 1;
    ColorAlpha = 1;
    LogoX = 0;
    LogoY = 0;
    GlowStep();

    // Logo, the pulse over it, and the two captions over the pulse.
    PenX = LogoX;
    PenY = LogoY;
    DrawImage(0, 1, 0, 0, 0);
    ColorRed = 0;
    ColorGreen = 0;
    ColorBlue = 0;
    ColorAlpha = GlowAlpha;
    FillRect(LogoX + 0, LogoY + 0, LogoX + 120, LogoY + 110);
    PenX = LogoX;
    PenY = LogoY;
    ColorRed = 1;
    ColorGreen = 1;
    ColorBlue = 1;
    ColorAlpha = 1;
    DrawImage(1, 1, 0, 0, 0);
    PenX = LogoX;
    PenY = LogoY;
    ColorRed = 1;
    ColorGreen = 1;
    ColorBlue = 1;
    ColorAlpha = 1;
    DrawImage(2, 1, 0, 0, 0);

    // Version label.
    PenX = Sanitize(LogoX + 15);
    PenY = Sanitize(LogoY + 85);
    ColorRed = 0;
    ColorGreen = 0.5;
    ColorBlue = 0.95;
    ColorAlpha = 0.5;
    DrawString(10001);
    DrawNumber(VersionStamp, 0);

    HistoryStep();

    // Legend.
    ColorRed = 1;
    ColorGreen = 1;
    ColorBlue = 0;
    ColorAlpha = 0.5;
    LabelX = 10;
    LabelY = 370;
    PenX = 10;
    PenY = 370;
    DrawString(10002);
    PenX = LabelX;
    PenY = Sanitize(LabelY + 10);
    DrawString(10003);

    // Ceiling labels and lines.
    LabelX = 10;
    LabelY = 190;
    PenX = 10;
    PenY = 155;
    DrawString(10004);
    PenX = Sanitize(LabelX + 150);
    PenY = Sanitize(LabelY - 190);
    DrawString(10005);
    double sampleRate = SampleRate.seen;
    FullScaleStep = Sanitize(44100 / (sampleRate + sampleRate));
    ColorRed = 0.5;
    ColorGreen = 0.5;
    ColorBlue = 0;
    ColorAlpha = 0.95;
    double graphWidth = GraphWidth;
    double graphHeight = GraphHeight;
    Line(100, graphHeight - 385, graphWidth - 10, graphHeight - 385);
    Line(10, graphHeight - 230, graphWidth - 10, graphHeight - 230);

    // The two traces.
    HistoryIndex = 0;
    ColorRed = 1;
    ColorGreen = 1;
    ColorBlue = 1;
    ColorAlpha = 0.5;
    DrawTrace(LeftHistoryBase, graphWidth, graphHeight);
    HistoryIndex = 0;
    ColorRed = 1;
    ColorGreen = 0;
    ColorBlue = 0;
    ColorAlpha = 0.5;
    DrawTrace(RightHistoryBase, graphWidth, graphHeight);

    // Frame.
    PenX = 0;
    PenY = 0;
    ColorRed = 1;
    ColorGreen = 0;
    ColorBlue = 0;
    ColorAlpha = 1;
    LineTo(graphWidth - 1, 0);
    LineTo(graphWidth - 1, graphHeight - 1);
    LineTo(0, graphHeight - 1);
    LineTo(0, 0);
}

// The pulse's alpha from its phase, and the phase one frame on.
void TRunelEffect::GlowStep() {
    GlowAlpha = Sanitize(0.3 * Sanitize(std::cos(GlowPhase)) + 0.5);
    GlowPhase = Sanitize(GlowPhase + 0.07);
    if (GlowPhase >= 6.283185307179586) {
        GlowPhase = Sanitize(GlowPhase - 6.283185307179586);
    }
}

// One history as a polyline of HistorySize - 1 segments, oldest point at the
// left edge, newest at the right.
void TRunelEffect::DrawTrace(double historyBase, double graphWidth, double graphHeight) {
    LoopLimit segments;
    while (segments.Enter(HistorySize - 1 > HistoryIndex)) {
        SegmentX1 = Sanitize(HistoryIndex / (HistorySize - 1) * graphWidth);
        SegmentY1 =
            Sanitize((1 - MemoryAt(historyBase, HistoryIndex) / FullScaleStep) * graphHeight);
        SegmentX2 = Sanitize((HistoryIndex + 1) / (HistorySize - 1) * graphWidth);
        SegmentY2 =
            Sanitize((1 - MemoryAt(historyBase, HistoryIndex + 1) / FullScaleStep) * graphHeight);
        Line(SegmentX1, SegmentY1, SegmentX2, SegmentY2);
        HistoryIndex = Sanitize(HistoryIndex + 1);
    }
}
