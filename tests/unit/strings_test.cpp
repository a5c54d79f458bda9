#include "runtime/runel.h"

#include <gtest/gtest.h>

TEST(Strings, KeysFollowTheNudgeAndMissingKeysAreEntered) {
    TRunel runtime;
    runtime.StringAt(10000) = "first";
    EXPECT_EQ(runtime.StringAt(10000.00005), "first");
    EXPECT_EQ(runtime.StringAt(9999.99995), "first");
    EXPECT_EQ(runtime.StringAt(42), "");
    runtime.StringAt(42) += "built";
    EXPECT_EQ(runtime.StringAt(42), "built");
}

TEST(Strings, FileNameLookupWithoutEnteringAndResetKeepsFileNames) {
    TRunel runtime;
    EXPECT_EQ(runtime.FindFileName(3), nullptr);
    runtime.FileNameAt(3) = "image.png";
    runtime.StringAt(10000) = "old";
    runtime.DoReset();
    ASSERT_NE(runtime.FindFileName(3), nullptr);
    EXPECT_EQ(*runtime.FindFileName(3), "image.png");
    EXPECT_EQ(runtime.FindFileName(4), nullptr);  // the lookup entered nothing
    runtime.RegisterLiterals({"a", "b"});
    EXPECT_EQ(runtime.StringAt(10000), "a");
    EXPECT_EQ(runtime.StringAt(10001), "b");
}
