// The runtime object: the top of the layer chain, with the hooks the shell
// drives and the sections a translated effect overrides.
#pragma once

#include <cstdint>

#include "runtime/mouse.h"

class TRunel : public CRunelMouse {
public:
    TRunel();
    ~TRunel() override = default;

    virtual void DoReset();
    virtual void DoClose() {}
    virtual void DoSuspend() {}
    virtual void DoResume();
    virtual void DoInit() {}
    virtual std::int32_t DoInitOnce();
    virtual void DoGfx(double width, double height);
    virtual void DoIdle();
    // Milliseconds from now until DoIdle would next ask for a redraw; -1
    // while there is no frame timer (FrameRate not above 0).
    std::int32_t MillisecondsToNextRedraw() const;
    virtual void DoSerialize() {}
    virtual std::int32_t SetChunk(const void* data, std::int32_t size, bool isPreset);
    virtual std::int32_t GetChunk(void** data);

    std::int32_t LastRedraw = 0;
    std::int32_t InitCount = 0;
    // The frame timer's millisecond clock, the system's elapsed time unless
    // set to another (a test's, which it drives by hand).
    std::int32_t (*Clock)();

private:
    void ResetRuntime();
};
