#include "runtime/memory.h"

#include "runtime/values.h"

double& CRunelMemory::MemoryAt(double base, double offset) {
    std::int32_t index = ToInt(base + offset);
    std::vector<double>& block = memoryBlocks[index >> 16];
    block.resize(kBlockCells);
    return block[index & 0xFFFF];
}
