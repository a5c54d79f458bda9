// The editor's frame as its primitives (3 images, the pulse, 6 texts, 2
// ceilings, 2 × 99 trace segments, the 4 lines of the frame), drawn from
// given histories straight into the back end's own library: cairo on Linux,
// GDI+ on Windows. The frame benchmark's baseline.
#pragma once

#include <array>
#include <memory>

namespace mv::bench {

constexpr int kSize = 400;
constexpr int kPoints = 100;

// What the traces show: each channel's largest step in each of the last 100
// blocks, and the scale of the graph.
struct Traces {
    std::array<double, kPoints> left{};
    std::array<double, kPoints> right{};
    double fullScaleStep = 0.5;
};

class BaselineFrame {
public:
    // Decodes the images and makes the surface; nothing of it is timed.
    BaselineFrame();
    ~BaselineFrame();
    BaselineFrame(const BaselineFrame&) = delete;
    BaselineFrame& operator=(const BaselineFrame&) = delete;

    void draw(const Traces& traces);
    // The pixels as straight RGBA, as the render request hands them over.
    void readBack(unsigned char* rgba) const;

private:
    struct Library;
    std::unique_ptr<Library> library;
};

}  // namespace mv::bench
