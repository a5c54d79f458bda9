#include "runtime/values.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ToInt, TruncatesAfterANudgeAwayFromZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x;
        std::int32_t expected;
    } cases[] = {
        {2.99995, 3},
        {-2.99995, -3},
        {2.9998, 2},
        {0.0, 0},
        {-0.0, 0},
        {0.99995, 1},
        {2147483647.0, 2147483647},
        {-2147483648.0, INT32_MIN},
        {2147483648.0, INT32_MIN},
        {-2147483649.0, INT32_MIN},
        {nan, INT32_MIN},
        {inf, INT32_MIN},
        {-inf, INT32_MIN},
        {1e300, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToInt(c.x), c.expected) << c.x;
    }
}

TEST(Sanitize, StoresNaNAndInfinitiesAsZero) {
    EXPECT_EQ(Sanitize(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(Sanitize(std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(Sanitize(-std::numeric_limits<double>::infinity()), 0.0);
    EXPECT_EQ(Sanitize(std::numeric_limits<double>::max()), std::numeric_limits<double>::max());
    EXPECT_EQ(Sanitize(-1.5), -1.5);
}

TEST(LoopLimit, EndlessLoopsStopAfterAMillionPasses) {
    long passes = 0;
    LoopLimit posttested;
    do {
        ++passes;
    } while (posttested.Repeat(true));
    EXPECT_EQ(passes, 1000000);

    passes = 0;
    LoopLimit pretested;
    while (pretested.Enter(true)) {
        ++passes;
    }
    EXPECT_EQ(passes, 1000000);
}

TEST(LoopLimit, FalseConditionsEndAsWritten) {
    long passes = 0;
    LoopLimit posttested;
    do {
        ++passes;
    } while (posttested.Repeat(false));
    EXPECT_EQ(passes, 1);  // the body runs once before the test

    LoopLimit pretested;
    while (pretested.Enter(false)) {
        ADD_FAILURE() << "a false condition runs no pass";
    }
}
