// Script memory: a sparse array of doubles over the whole int32 index range,
// kept in blocks of 65,536 cells that are made on first touch. A block comes
// zeroed from the system's pages, so only the pages a script touches take
// memory.
#pragma once

#include <cstdint>
#include <map>

#include "platform/os/pages.h"

class CRunelMemory {
public:
    static constexpr std::int32_t kBlockCells = 65536;

    // The cell at ToInt(base + offset); valid until the memory is cleared.
    // Should the system have no memory left for a new block, the answer is a
    // spare cell that reads 0 and keeps nothing.
    double& MemoryAt(double base, double offset);

protected:
    void ClearMemory() { memoryBlocks.clear(); }

private:
    std::map<std::int32_t, platform::ZeroedPages<double>> memoryBlocks;
    double spareCell = 0;
};
