// Script memory: a sparse array of doubles over the whole int32 index range,
// kept in blocks of 65,536 cells that are made on first touch.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

class CRunelMemory {
public:
    static constexpr std::int32_t kBlockCells = 65536;

    // The cell at ToInt(base + offset); valid until the memory is cleared.
    double& MemoryAt(double base, double offset);

protected:
    void ClearMemory() { memoryBlocks.clear(); }

private:
    std::map<std::int32_t, std::vector<double>> memoryBlocks;
};
