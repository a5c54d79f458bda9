// Kept pages: a block given back is handed out again as it was left, only
// for a request of its own size.
#include "platform/os/pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBytes = 3 * 4096 + 100;

TEST(KeptPages, ABlockGivenBackIsTakenAgainAsItWasLeft) {
    auto* block = static_cast<unsigned char*>(platform::TakeKeptPages(kBytes));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, kBytes);
    platform::GiveBackKeptPages(block, kBytes);

    void* otherSize = platform::TakeKeptPages(kBytes + 4096);
    EXPECT_NE(otherSize, block);
    auto* again = static_cast<unsigned char*>(platform::TakeKeptPages(kBytes));
    EXPECT_EQ(again, block);
    EXPECT_EQ(again[0], 0x5A);
    EXPECT_EQ(again[kBytes - 1], 0x5A);
    platform::GiveBackKeptPages(again, kBytes);
    platform::GiveBackKeptPages(otherSize, kBytes + 4096);
}

TEST(KeptPages, MoreBlocksThanAreKeptAllComeAndGo) {
    constexpr std::size_t kOddBytes = 5 * 4096;
    std::vector<unsigned char*> blocks;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i) {
            auto* block = static_cast<unsigned char*>(platform::TakeKeptPages(kOddBytes));
            ASSERT_NE(block, nullptr);
            block[kOddBytes - 1] = 1;
            blocks.push_back(block);
        }
        for (unsigned char* block : blocks) {
            platform::GiveBackKeptPages(block, kOddBytes);
        }
        blocks.clear();
    }
    platform::GiveBackKeptPages(nullptr, kOddBytes);  // nothing to give back
}

}  // namespace
