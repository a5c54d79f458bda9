#include "runtime/memory.h"

#include <utility>

#include "runtime/values.h"

double& CRunelMemory::MemoryAt(double base, double offset) {
    std::int32_t index = ToInt(base + offset);
    auto found = memoryBlocks.find(index >> 16);
    if (found == memoryBlocks.end()) {
        platform::ZeroedPages<double> block(kBlockCells);
        if (!block) {
            spareCell = 0;
            return spareCell;
        }
        found = memoryBlocks.emplace(index >> 16, std::move(block)).first;
    }
    return found->second[static_cast<std::size_t>(index & 0xFFFF)];
}
