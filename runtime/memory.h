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
    void ClearMemory() {
        memoryBlocks.clear();
        lastPageKey = kNoPage;
    }

private:
    struct PageRelease {
        void operator()(double* cells) const { std::free(cells); }
    };
    using Page = std::unique_ptr<double[], PageRelease>;
    using Block = std::array<Page, kBlockCells / kPageCells>;

    // Pages are keyed by their cells' index shifted right by 9 bits, which
    // no index takes to this value.
    static constexpr int kPageShift = 9;
    static constexpr std::int32_t kNoPage = INT32_MAX;
    static_assert(kPageCells == 1 << kPageShift);

    // The cells of the page holding index, made when first touched; null
    // when the system has no memory left for it.
    double* PageAt(std::int32_t index);

    std::map<std::int32_t, Block> memoryBlocks;
    // The page reached last, which a script walking an array reaches again:
    // pages stay in place until the memory is cleared.
    std::int32_t lastPageKey = kNoPage;
    double* lastPage = nullptr;
    double spareCell = 0;
};
