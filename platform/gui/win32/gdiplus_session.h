// The GDI+ flat API, GDI+ itself kept running while anything uses it, and
// the module whose resources and window class the back end uses.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include "platform/gui/geometry.h"

namespace platform::win32 {

namespace gdip = Gdiplus::DllExports;
using Gdiplus::GpStatus;

// One user of GDI+: the first starts it, the last one gone shuts it down.
// Never made from DllMain (GdiplusStartup must not run under the loader
// lock).
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    // False when GDI+ could not be started; nothing may be drawn then.
    bool started() const { return ok; }

private:
    bool ok = false;
};

// A colour as GDI+ takes it: 0xAARRGGBB, straight alpha.
inline Gdiplus::ARGB ToArgb(const CColor& color) {
    return (static_cast<Gdiplus::ARGB>(color.alpha) << 24) |
           (static_cast<Gdiplus::ARGB>(color.red) << 16) |
           (static_cast<Gdiplus::ARGB>(color.green) << 8) | color.blue;
}

// The module this code is in: the plug-in's DLL as the loader recorded it,
// or the executable the code is linked into.
HMODULE OwnModule();

}  // namespace platform::win32
