// Script memory: a sparse array of doubles over the whole int32 index range,
// kept in blocks of 65,536 cells that are made on first touch. A block's
// cells come in zeroed pages of 512 cells from the heap, each also made on
// first touch, so that only the pages a script touches take memory and no
// page of the system is mapped for a block.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

class CRunelMemory {
public:
    static constexpr std::int32_t kBlockCells = 65536;
    static constexpr std::int32_t kPageCells = 512;

    // The cell at ToInt(base + offset); valid until the memory is cleared.
    // Should the system have no memory left for a new page, the answer is a
    // spare cell that reads 0 and keeps nothing.
    double& MemoryAt(double base, double offset);

protected:
    void ClearMemory() { memoryBlocks.clear(); }

private:
    struct PageRelease {
        void operator()(double* cells) const { std::free(cells); }
    };
    using Page = std::unique_ptr<double[], PageRelease>;
    using Block = std::array<Page, kBlockCells / kPageCells>;

    std::map<std::int32_t, Block> memoryBlocks;
    double spareCell = 0;
};
