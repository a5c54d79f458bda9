// The drawing bridge: plain functions that draw into the draw context of the
// paint in progress. With a null effect or outside a paint each does nothing
// and answers 0 (and leaves its out-values alone); otherwise it answers 1.
// Colours are four ints, red, green, blue, alpha, of which the low byte of
// each is used; rectangles are left, top, right, bottom.
//
// One group of the runtime's interface for effects, of which this meter
// calls some: the README's table says which, and which are kept for others.
#pragma once

#include <cstdint>

class CVeST;

int VeSTSetDrawMode(CVeST* effect, int mode);
int VeSTSetFontColor(CVeST* effect, int red, int green, int blue, int alpha);
int VeSTSetFillColor(CVeST* effect, int red, int green, int blue, int alpha);
int VeSTSetFrameColor(CVeST* effect, int red, int green, int blue, int alpha);
double VeSTGetStringWidth(CVeST* effect, const char* text);
int VeSTGetFontSize(CVeST* effect);
int VeSTMoveTo(CVeST* effect, double x, double y);
int VeSTLineTo(CVeST* effect, double x, double y);
int VeSTDrawArc(CVeST* effect, double left, double top, double right, double bottom,
                float startAngle, float endAngle, int style);
int VeSTDrawRect(CVeST* effect, double left, double top, double right, double bottom, int style);
int VeSTDrawEllipse(CVeST* effect, double left, double top, double right, double bottom, int style);
int VeSTDrawStringInRect(CVeST* effect, const char* text, double left, double top, double right,
                         double bottom, unsigned char opaque, int align);
int VeSTDrawStringAtPoint(CVeST* effect, const char* text, double x, double y,
                          unsigned char antialias);
int VeSTDrawStringAligned(CVeST* effect, const char* text, double left, double top, double right,
                          double bottom, int align, unsigned char antialias);
int VeSTDrawPoint(CVeST* effect, double x, double y, int red, int green, int blue, int alpha);
int VeSTGetPoint(CVeST* effect, double x, double y, std::int32_t* red, std::int32_t* green,
                 std::int32_t* blue, std::int32_t* alpha);

// Selects a font by face into the paint's context, from the effect's font
// cache (faces compared ignoring case) or newly made into it.
int VeSTSelectFont(CVeST* effect, const char* face, std::int32_t size, std::int32_t style);
