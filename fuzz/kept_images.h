// The editor's four images, decoded once for the process. Every instance's
// bitmaps share the pixels of a resource while any bitmap of it lives, as in
// a host that keeps the plug-in open; kept here, a target's inputs do not
// decode them again each time. Decoding is still reached by the first input.
#pragma once

#include "platform/gui/bitmap.h"

inline void KeepEditorImages() {
    static const CBitmap kept[] = {CBitmap(0), CBitmap(1), CBitmap(2), CBitmap(3)};
    static_cast<void>(kept);
}
