#include "runtime/memory.h"

#include "runtime/values.h"

double& CRunelMemory::MemoryAt(double base, double offset) {
    std::int32_t index = ToInt(base + offset);
    auto cell = static_cast<std::size_t>(index & (kBlockCells - 1));
    Page& page = memoryBlocks[index >> 16][cell / kPageCells];
    if (!page) {
        page.reset(static_cast<double*>(std::calloc(kPageCells, sizeof(double))));
        if (!page) {
            spareCell = 0;
            return spareCell;
        }
    }
    return page[cell % kPageCells];
}
