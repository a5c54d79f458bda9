// PNG decoding by GDI+ and the lookup of "DATA" resources, against the
// resources of this executable (test_images.rc), which the code looks up in
// its own module just as the plug-in does in its DLL.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/image_codec.h"

namespace {

struct Resource {
    const void* data = nullptr;
    std::size_t size = 0;
};

bool IsPng(const Resource& resource) {
    return resource.size > 8 && std::memcmp(resource.data, "\x89PNG\r\n\x1a\n", 8) == 0;
}

TEST(DataResources, FoundByNumberAndByName) {
    Resource zero, three, hashThree, named;
    ASSERT_TRUE(platform::FindDataResource(0, zero.data, zero.size));
    ASSERT_TRUE(platform::FindDataResource(3, three.data, three.size));
    ASSERT_TRUE(platform::FindDataResource("#3", hashThree.data, hashThree.size));
    ASSERT_TRUE(platform::FindDataResource("CHECKER", named.data, named.size));
    EXPECT_TRUE(IsPng(zero));
    EXPECT_TRUE(IsPng(three));
    EXPECT_EQ(hashThree.data, three.data);
    EXPECT_EQ(named.size, zero.size);
    EXPECT_NE(three.size, zero.size);
}

TEST(DataResources, MissingOnesAreNotFoundAndLeaveTheOutputs) {
    Resource none{reinterpret_cast<const void*>(0x1), 77};
    EXPECT_FALSE(platform::FindDataResource(1, none.data, none.size));
    EXPECT_FALSE(platform::FindDataResource(-1, none.data, none.size));
    EXPECT_FALSE(platform::FindDataResource(70000, none.data, none.size));
    EXPECT_FALSE(platform::FindDataResource("#1", none.data, none.size));
    EXPECT_FALSE(platform::FindDataResource("NO_SUCH_IMAGE", none.data, none.size));
    EXPECT_FALSE(platform::FindDataResource("", none.data, none.size));
    EXPECT_FALSE(
        platform::FindDataResource(static_cast<const char*>(nullptr), none.data, none.size));
    EXPECT_EQ(none.data, reinterpret_cast<const void*>(0x1));
    EXPECT_EQ(none.size, 77u);
}

::testing::AssertionResult PixelsNear(const std::vector<std::uint32_t>& actual,
                                      const std::vector<std::uint32_t>& expected) {
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure()
               << actual.size() << " pixels, expected " << expected.size();
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            int a = (actual[i] >> shift) & 0xFF;
            int e = (expected[i] >> shift) & 0xFF;
            if (std::abs(a - e) > 1) {
                return ::testing::AssertionFailure() << "pixel " << i << ": " << std::hex
                                                     << actual[i] << ", expected " << expected[i];
            }
        }
    }
    return ::testing::AssertionSuccess();
}

PixelImage DecodeResource(std::int32_t id) {
    Resource resource;
    PixelImage image;
    EXPECT_TRUE(platform::FindDataResource(id, resource.data, resource.size));
    EXPECT_TRUE(platform::DecodeImage(resource.data, resource.size, image)) << "resource " << id;
    return image;
}

TEST(DecodeImage, RgbaPngGivesPremultipliedPixelsTopRowFirst) {
    PixelImage image = DecodeResource(0);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    // Opaque red, green at alpha 128; blue at alpha 0, white at alpha 64.
    EXPECT_TRUE(PixelsNear(image.pixels, {0xFFFF0000u, 0x80008000u, 0x00000000u, 0x40404040u}));
}

TEST(DecodeImage, PalettePngWithTransparency) {
    PixelImage image = DecodeResource(3);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 1);
    EXPECT_TRUE(PixelsNear(image.pixels, {0xFFFF0000u, 0x80000080u, 0x00000000u}));
}

TEST(DecodeImage, RefusesWhatIsNoImageAndLeavesTheImageAlone) {
    Resource text;
    ASSERT_TRUE(platform::FindDataResource(7, text.data, text.size));
    PixelImage image;
    image.width = 5;
    EXPECT_FALSE(platform::DecodeImage(text.data, text.size, image));
    EXPECT_FALSE(platform::DecodeImage(nullptr, 100, image));
    EXPECT_FALSE(platform::DecodeImage(text.data, 0, image));
    EXPECT_EQ(image.width, 5);
    EXPECT_TRUE(image.pixels.empty());
}

// A file whose name has a character outside ASCII, passed as a narrow
// string in the system code page.
TEST(DecodeImageFile, ReadsAFileNamedInTheSystemCodePage) {
    const wchar_t* wideName = L"mv_decode_\u20AC.png";
    BOOL lossy = FALSE;
    char narrowName[MAX_PATH] = {};
    int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wideName, -1, narrowName,
                                     sizeof narrowName, nullptr, &lossy);
    if (length == 0 || lossy) {
        GTEST_SKIP() << "the system code page " << GetACP() << " has no euro sign";
    }
    wchar_t wideFolder[MAX_PATH] = {};
    char narrowFolder[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, wideFolder), 0u);
    ASSERT_GT(GetTempPathA(MAX_PATH, narrowFolder), 0u);
    std::wstring widePath = std::wstring(wideFolder) + wideName;
    std::string narrowPath = std::string(narrowFolder) + narrowName;

    Resource png;
    ASSERT_TRUE(platform::FindDataResource(0, png.data, png.size));
    HANDLE file =
        CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, png.data, static_cast<DWORD>(png.size), &written, nullptr);
    CloseHandle(file);

    PixelImage image;
    bool decoded = platform::DecodeImageFile(narrowPath, image);
    CBitmap* bitmap = CBitmap::fromFile(narrowPath);
    DeleteFileW(widePath.c_str());
    EXPECT_TRUE(decoded);
    EXPECT_TRUE(PixelsNear(image.pixels, {0xFFFF0000u, 0x80008000u, 0x00000000u, 0x40404040u}));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->getWidth(), 2);
    bitmap->forget();

    PixelImage untouched;
    EXPECT_FALSE(platform::DecodeImageFile(narrowPath, untouched)) << "deleted by now";
    EXPECT_FALSE(platform::DecodeImageFile("", untouched));
    EXPECT_EQ(CBitmap::fromFile(narrowPath), nullptr);
}

TEST(CBitmapResources, LoadByNumberAndName) {
    struct Case {
        CBitmap* bitmap;
        double width;
    };
    for (Case c :
         {Case{new CBitmap(0), 2}, Case{new CBitmap("#3"), 3}, Case{new CBitmap("CHECKER"), 2},
          Case{new CBitmap(1), 0}, Case{new CBitmap(7), 0}}) {
        EXPECT_EQ(c.bitmap->isLoaded(), c.width > 0);
        EXPECT_EQ(c.bitmap->getWidth(), c.width);
        c.bitmap->forget();
    }
    // Decoded once for the process, while any bitmap of it lives.
    CBitmap first(0);
    CBitmap second(0);
    EXPECT_EQ(first.pixels().pixels.data(), second.pixels().pixels.data());
}

}  // namespace
