#include "runtime/runel.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Memory, IndicesMapToBlocksOf65536Cells) {
    TRunel runtime;
    runtime.MemoryAt(65535, 0) = 1;
    runtime.MemoryAt(65536, 0) = 2;
    runtime.MemoryAt(-1, 0) = 3;
    EXPECT_EQ(runtime.MemoryAt(65000, 535), 1);
    EXPECT_EQ(runtime.MemoryAt(0, 65536), 2);
    EXPECT_EQ(runtime.MemoryAt(-65536, 0), 0);  // block -1, cell 0
    EXPECT_EQ(runtime.MemoryAt(-0.5, -0.5), 3);
}

TEST(Memory, IndexRoundingFollowsTheNudge) {
    TRunel runtime;
    runtime.MemoryAt(1, 0) = 7;
    EXPECT_EQ(runtime.MemoryAt(0.99995, 0), 7);
    EXPECT_EQ(runtime.MemoryAt(0.99999, 0), 7);
    EXPECT_EQ(runtime.MemoryAt(0.9998, 0), 0);
}

TEST(Memory, OutOfRangeIndicesShareCellZeroOfTheLowestBlock) {
    TRunel runtime;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double& lowest = runtime.MemoryAt(-2147483648.0, 0);
    lowest = 5;
    EXPECT_EQ(&runtime.MemoryAt(nan, 0), &lowest);
    EXPECT_EQ(&runtime.MemoryAt(std::numeric_limits<double>::infinity(), 0), &lowest);
    EXPECT_EQ(&runtime.MemoryAt(1e12, 0), &lowest);
    EXPECT_EQ(&runtime.MemoryAt(-1e12, 0), &lowest);
}

TEST(Memory, ResetEmptiesEveryBlock) {
    TRunel runtime;
    runtime.MemoryAt(10, 0) = 1;
    runtime.MemoryAt(1e6, 0) = 1;
    runtime.DoReset();
    EXPECT_EQ(runtime.MemoryAt(1e6, 0), 0);  // the block reached last, first
    EXPECT_EQ(runtime.MemoryAt(10, 0), 0);
}

TEST(Memory, CellsKeepTheirPlaceWhileOtherBlocksAreMade) {
    TRunel runtime;
    double& cell = runtime.MemoryAt(7, 0);
    for (int block = 1; block <= 40; ++block) {
        runtime.MemoryAt(65536.0 * block, 0) = block;
    }
    cell = 3;
    EXPECT_EQ(runtime.MemoryAt(7, 0), 3);
    EXPECT_EQ(runtime.MemoryAt(65536.0 * 40, 0), 40);
}

TEST(Memory, CellsOnEitherSideOfPageEdgesAreTheirOwn) {
    TRunel runtime;
    const double cells[] = {0, 511, 512, 1023, 1024, 65023, 65024, 65535, -65536, -65025, -1};
    for (double cell : cells) {
        runtime.MemoryAt(cell, 0) = cell + 0.5;
    }
    for (double cell : cells) {
        EXPECT_EQ(runtime.MemoryAt(cell, 0), cell + 0.5) << cell;
    }
    for (double untouched : {1.0, 510.0, 513.0, 1025.0, 65534.0, -65535.0, -2.0}) {
        EXPECT_EQ(runtime.MemoryAt(untouched, 0), 0) << untouched;
    }
}
