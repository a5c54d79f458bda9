// Points, rectangles and colours of the editor's drawing, in pixels with the
// origin at the top-left corner.
#pragma once

#include <cstdint>

struct CPoint {
    double x = 0;
    double y = 0;
};

struct CRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    double getWidth() const { return right - left; }
    double getHeight() const { return bottom - top; }
    bool isEmpty() const { return !(right > left) || !(bottom > top); }
};

// Four bytes; alpha 255 is opaque.
struct CColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    // Packed as red | green << 8 | blue << 16 | alpha << 24.
    std::uint32_t packed() const {
        return red | (green << 8) | (blue << 16) | (static_cast<std::uint32_t>(alpha) << 24);
    }
    static CColor fromPacked(std::uint32_t value) {
        return CColor{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                      static_cast<std::uint8_t>(value >> 16),
                      static_cast<std::uint8_t>(value >> 24)};
    }
    bool operator==(const CColor& other) const { return packed() == other.packed(); }
};

constexpr CColor kBlackCColor{0, 0, 0, 255};
constexpr CColor kWhiteCColor{255, 255, 255, 255};

enum CDrawMode : std::int32_t {
    kCopyMode = 0,  // aliased
    kAntialias = 3,
};

enum CDrawStyle : std::int32_t {
    kDrawStroked = 0,
    kDrawFilled = 1,
    kDrawFilledAndStroked = 2,
};

enum CHoriTxtAlign : std::int32_t {
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2,
};

// Mouse buttons and modifier keys as the views receive them.
enum CButton : std::int32_t {
    kLButton = 2,
    kMButton = 4,
    kRButton = 8,
    kShift = 16,
    kControl = 32,
    kAlt = 64,
};

enum CMouseEventResult : std::int32_t {
    kMouseEventNotHandled = 0,
    kMouseEventHandled = 1,
};
