#include "runtime/memory.h"

#include "runtime/values.h"

double& CRunelMemory::MemoryAt(double base, double offset) {
    std::int32_t index = ToInt(base + offset);
    std::int32_t pageKey = index >> kPageShift;
    if (pageKey != lastPageKey) {
        double* cells = PageAt(index);
        if (!cells) {
            spareCell = 0;
            return spareCell;
        }
        lastPage = cells;
        lastPageKey = pageKey;
    }
    return lastPage[index & (kPageCells - 1)];
}

double* CRunelMemory::PageAt(std::int32_t index) {
    auto cell = static_cast<std::size_t>(index & (kBlockCells - 1));
    Page& page = memoryBlocks[index >> 16][cell / kPageCells];
    if (!page) {
        page.reset(static_cast<double*>(std::calloc(kPageCells, sizeof(double))));
    }
    return page.get();
}
