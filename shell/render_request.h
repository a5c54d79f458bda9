// A request of our own that a host sends through effVendorSpecific, with the
// index kRenderEditorRequest and a RenderEditorRequest as ptr: paint the
// editor, as a window paint would, into the host's pixels instead of a
// window. Our host saves pictures of the editor with it, and the tests check
// what the editor shows without a window system.
#pragma once

#include <cstdint>

#include "platform/vst/vst_abi.h"

constexpr VstInt32 kRenderEditorRequest = 0x4D765264;  // 'MvRd'

// The record the request points to. It starts with its own size, so that a
// later version can grow at the end: the plug-in answers 0 and writes
// nothing for a record shorter than this one, a size that is not the
// editor's, or a buffer too short for the picture; 1 once it has painted.
struct RenderEditorRequest {
    std::uint32_t recordSize;
    VstInt32 width;  // must be the editor's size
    VstInt32 height;
    VstInt32 stride;           // bytes from one row to the next, at least width × 4
    std::uint64_t bufferSize;  // bytes at pixels
    unsigned char* pixels;     // straight RGBA, top row first
};

// A request for a picture of width × height into a buffer of that many
// tightly packed rows.
inline RenderEditorRequest RenderRequestInto(unsigned char* pixels, std::uint64_t bufferSize,
                                             VstInt32 width, VstInt32 height) {
    return RenderEditorRequest{
        sizeof(RenderEditorRequest), width, height, width * 4, bufferSize, pixels};
}
