// A request of our own that a host sends through effVendorSpecific: paint
// the editor, as a window paint would, into pixels instead of a window.
#pragma once

#include "platform/vst/vst_abi.h"

constexpr VstInt32 kRenderEditorRequest = 0x4D765264;  // 'MvRd'

struct RenderEditorRequest {
    VstInt32 width;  // must be the editor's size
    VstInt32 height;
    unsigned char* rgba;  // width × height × 4 bytes, straight RGBA, top row first
};
