#include "runtime/paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

TEST(Paths, NamesAreJoinedToTheLibraryFolder) {
    struct Case {
        const char* library;
        const char* name;
        const char* expected;
    } cases[] = {
        {"C:\\Plugins\\fx.dll", "img.png", "C:\\Plugins\\img.png"},
        {"C:\\Plugins\\fx.dll", "\\img.png", "C:\\Plugins\\img.png"},
        {"C:\\Plugins\\fx.dll", "/img.png", "C:\\Plugins\\img.png"},
        {"C:\\Plugins\\fx.dll", "\\\\img.png", "C:\\Plugins\\\\img.png"},
        {"C:\\Plugins\\fx.dll", "", "C:\\Plugins\\"},
        {"C:/Plugins/fx.dll", "img.png", "C:/Plugins/img.png"},
        {"fx.dll", "img.png", "img.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathIn(DirectoryOf(c.library), c.name), c.expected) << c.library << " " << c.name;
    }
}

TEST(Paths, TheModuleIsFoundOnDisk) {
    std::string directory = ModuleDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_TRUE(directory.back() == '/' || directory.back() == '\\');
}

TEST(DebugLog, LinesAreAppendedWithALineFeedAndAMissingLogIsSkipped) {
    std::string log = ModulePath("mv-debug-log-test.txt");
    std::remove(log.c_str());
    DebugLogTo(log, "Unable to load: one");
    DebugLogTo(log, "Unable to load: two");
    std::ifstream file(log, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    file.close();
#ifdef _WIN32
    EXPECT_EQ(text.str(), "Unable to load: one\r\nUnable to load: two\r\n");
#else
    EXPECT_EQ(text.str(), "Unable to load: one\nUnable to load: two\n");
#endif
    std::remove(log.c_str());
    DebugLogTo(ModulePath("no-such-folder/log.txt"), "lost");  // skipped, no crash
}
