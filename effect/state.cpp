// The effect's state: its reset at host open, the init section that starts
// the meter over, and the serialize section that carries the saved state.
#include "effect/runel_effect.h"

void TRunelEffect::DoReset() {
    TRunel::DoReset();
    ClearVariables();
    FileNameAt(0) = "VARNHOLME_LogoTealGlow.PNG";
    FileNameAt(1) = "VARNHOLME_WebLinkText.png";
    FileNameAt(2) = "VARNHOLME_LogoTealGlow_Morrow.png";
    FileNameAt(3) = "50x50square_top_ON.png";
    RegisterLiterals({
        "Courier New",
        "v",
        "LEFT channel = White",
        "RIGHT channel = Red",
        "1970/1980 typical ceiling",
        "1990 typical ceiling",
    });
}

void TRunelEffect::ClearVariables() {
    VersionStamp = 0;
    HistorySize = 0;
    LeftHistoryBase = 0;
    RightHistoryBase = 0;
    HistoryIndex = 0;
    PeakLeft = 0;
    PeakRight = 0;
    LastLeft = 0;
    LastRight = 0;
    PendingSamples.Clear();
    SlewLeft = 0;
    SlewRight = 0;
    GraphWidth = 0;
    GraphHeight = 0;
    StateIndex = 0;
    LogoX = 0;
    LogoY = 0;
    GlowAlpha = 0;
    GlowPhase = 0;
    LabelX = 0;
    LabelY = 0;
    FullScaleStep = 0;
    SegmentX1 = 0;
    SegmentY1 = 0;
    SegmentX2 = 0;
    SegmentY2 = 0;
    for (HostValue* value : {&SampleRate, &InputChannels, &BlockSize, &Tempo,
                             &TimeSignatureNumerator, &TimeSignatureDenominator}) {
        value->Set(0);
    }
    TransportState = 0;
    TransportPosition = 0;
    ColorRed = 0;
    ColorGreen = 0;
    ColorBlue = 0;
    ColorAlpha = 0;
    FontSlot = 0;
    ClearColor = 0;
    SurfaceWidth = 0;
    SurfaceHeight = 0;
    GfxMouseButtons = 0;
    GfxMouseX = 0;
    GfxMouseY = 0;
}

void TRunelEffect::DoInit() {
    FrameRate = 30;
    ColorRed = 0;
    ColorGreen = 0;
    ColorBlue = 0;
    ColorAlpha = 0;
    FetchHostValues();
    VersionStamp = 20260721;
    LeftHistoryBase = 0;
    HistoryIndex = 0;
    HistorySize = 100;
    RightHistoryBase = 100;
    LoopLimit clear;
    do {
        MemoryAt(LeftHistoryBase, HistoryIndex) = 0;
        MemoryAt(RightHistoryBase, HistoryIndex) = 0;
        HistoryIndex = Sanitize(HistoryIndex + 1);
    } while (clear.Repeat(HistoryIndex < HistorySize));
    PeakLeft = 0;
    PeakRight = 0;
    LastLeft = 0;
    LastRight = 0;
    PendingSamples.Clear();
}

void TRunelEffect::DoSlider() {
    RefreshHostValues();
}

void TRunelEffect::DoSerialize() {
    StateIndex = 1;
    LoopLimit stream;
    do {
        StreamValue(0, SliderAt(StateIndex));
        StateIndex = Sanitize(StateIndex + 1);
    } while (stream.Repeat(StateIndex <= 64));
}
