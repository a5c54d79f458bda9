// The image bridge: plain functions over a bitmap handle, a small heap cell
// that holds one counted reference to a bitmap or nothing. A null handle
// makes each of them do nothing and answer 0; the size, colour, switch and
// draw functions also answer 0 for a handle that holds no bitmap, and a
// draw answers 0 outside a paint.
//
// One group of the runtime's interface for effects, of which this meter
// calls some: the README's table says which, and which are kept for others.
#pragma once

#include <cstdint>

class CVeST;
class CBitmap;

struct VeSTBitmap {
    CBitmap* bitmap = nullptr;
};

VeSTBitmap* VeSTBitmapNew();
int VeSTBitmapFree(VeSTBitmap* handle);
int VeSTBitmapLoadFile(VeSTBitmap* handle, const char* path);
int VeSTBitmapLoadResourceName(VeSTBitmap* handle, const char* name);
int VeSTBitmapLoadResourceId(VeSTBitmap* handle, std::int32_t number);
double VeSTBitmapWidth(VeSTBitmap* handle);
double VeSTBitmapHeight(VeSTBitmap* handle);
int VeSTBitmapGetTransparentColor(VeSTBitmap* handle, std::int32_t* red, std::int32_t* green,
                                  std::int32_t* blue, std::int32_t* alpha);
int VeSTBitmapSetTransparentColor(VeSTBitmap* handle, int red, int green, int blue, int alpha);
int VeSTBitmapGetNoAlpha(VeSTBitmap* handle);
int VeSTBitmapSetNoAlpha(VeSTBitmap* handle, int value);
int VeSTBitmapDraw(VeSTBitmap* handle, CVeST* effect, double left, double top, double right,
                   double bottom, double sourceX, double sourceY);
int VeSTBitmapDrawAlphaBlend(VeSTBitmap* handle, CVeST* effect, double left, double top,
                             double right, double bottom, double sourceX, double sourceY,
                             unsigned char alpha);
int VeSTBitmapDrawTransparent(VeSTBitmap* handle, CVeST* effect, double left, double top,
                              double right, double bottom, double sourceX, double sourceY);
