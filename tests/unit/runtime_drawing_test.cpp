#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "effect_probe.h"
#include "gfx/draw_bridge.h"
#include "platform/os/system.h"
#include "recording_context.h"
#include "runtime/paths.h"

namespace {

// An opened effect whose drawing goes into a recording context, as in a paint.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override { CVeSTProbe::SetPaintContext(*host(), &context); }
    void TearDown() override { CVeSTProbe::SetPaintContext(*host(), nullptr); }
    CVeST* host() { return static_cast<CVeST*>(instance.aeffect->object); }
    TRunelEffect& effect() { return instance.effect(); }
    bool Drew(const std::string& call) const {
        for (const std::string& c : context.calls) {
            if (c.find(call) != std::string::npos) return true;
        }
        return false;
    }

    EffectInstance instance;
    RecordingContext context;
};

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Keeps the user's debug log out of the test. On Linux the log lives in the
// home folder, so HOME points at a fresh folder while this lives; Windows has
// one log at the root of the drive, which is put back as it was.
class PrivateDebugLog {
public:
    PrivateDebugLog() {
#ifndef _WIN32
        const char* home = std::getenv("HOME");
        savedHome = home ? std::optional<std::string>(home) : std::nullopt;
        folder = std::filesystem::temp_directory_path() / ("mv-home-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ::setenv("HOME", folder.c_str(), 1);
#endif
        path = platform::DebugLogPath();
        existed = std::filesystem::exists(path);
        before = ReadFile(path);
    }
    ~PrivateDebugLog() {
#ifdef _WIN32
        if (existed) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << before;
        } else {
            std::remove(path.c_str());
        }
#else
        if (savedHome) {
            ::setenv("HOME", savedHome->c_str(), 1);
        } else {
            ::unsetenv("HOME");
        }
        std::filesystem::remove_all(folder);
#endif
    }
    PrivateDebugLog(const PrivateDebugLog&) = delete;
    PrivateDebugLog& operator=(const PrivateDebugLog&) = delete;

    const std::string& Path() const {
        return path;
    }
    // What the test wrote to the log.
    std::string Added() const {
        return ReadFile(path).substr(before.size());
    }

private:
    std::string path;
    bool existed = false;
    std::string before;
#ifndef _WIN32
    std::optional<std::string> savedHome;
    std::filesystem::path folder;
#endif
};

}  // namespace

TEST(ColorBytes, ComponentsBecomeClampedBytes) {
    struct Case {
        double component;
        int byte;
    } cases[] = {{1, 255},
                 {0.5, 127},
                 {0.95, 242},
                 {1.2, 255},
                 {-0.1, 0},
                 {1e10, 0},
                 {std::numeric_limits<double>::quiet_NaN(), 0},
                 {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CRunelGraphics::ColorByte(c.component), c.byte) << c.component;
    }
}

TEST_F(Drawing, FontSizesLineHeightsAndFlagCodes) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double size;
        double textHeight;
        double platformSize;  // what the context is given
        double recordSize;
    } cases[] = {
        {13, 12.999999999999998, 11, 11.049999999999999},
        {0, 18.823529411764707, 16, 16},
        {-20, 23.529411764705884, 20, 20},
        {0.5, 0.5, 1, 1},
        {-inf, 0, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(effect().SetFont(2, 10000, c.size, 0), 1);
        EXPECT_EQ(effect().TextHeight, c.textHeight) << c.size;
        EXPECT_EQ(effect().FontTable[2].size, c.recordSize) << c.size;
        EXPECT_EQ(context.getFontSize(), c.platformSize) << c.size;
        EXPECT_EQ(context.getFontName(), "Courier New");
    }
    effect().SetFont(2, 10000, inf, 0);
    EXPECT_EQ(effect().TextHeight, 0);
    EXPECT_EQ(effect().FontTable[2].size, 0);
    EXPECT_EQ(effect().FontSlot, 2);

    struct Flags {
        double code;
        std::int32_t flags;
    } flags[] = {{25205, 5}, {98, 1}, {25193, 3}, {105, 2}, {0, 0}, {'b' << 24 | 'u' << 8, 5}};
    for (const Flags& f : flags) {
        effect().SetFont(1, 10000, 13, f.code);
        EXPECT_EQ(effect().FontTable[1].flags, f.flags) << f.code;
        EXPECT_EQ(context.getFontStyle(), f.flags) << f.code;
    }
}

TEST_F(Drawing, TheFontCacheIgnoresCaseAndNeedsAPaint) {
    EXPECT_EQ(VeSTSelectFont(host(), "Courier New", 11, 0), 1);
    EXPECT_EQ(VeSTSelectFont(host(), "COURIER new", 14, 1), 1);
    EXPECT_EQ(CVeSTProbe::FontCount(*host()), 1u);
    EXPECT_EQ(context.getFontSize(), 14);
    CVeSTProbe::SetPaintContext(*host(), nullptr);
    EXPECT_EQ(VeSTSelectFont(host(), "Arial", 11, 0), 0);
    EXPECT_EQ(effect().SetFont(0, 10000, 13, 0), 1);  // still updates the state
    EXPECT_EQ(effect().TextHeight, 12.999999999999998);
    EXPECT_EQ(CVeSTProbe::FontCount(*host()), 1u);
    EXPECT_EQ(VeSTSelectFont(nullptr, "Arial", 11, 0), 0);
}

TEST_F(Drawing, StringsAreDrawnLineByLineFromThePen) {
    effect().StringAt(1) = "A\nB";
    effect().TextHeight = 13;
    effect().PenX = 10;
    effect().PenY = 20;
    effect().ColorRed = 1;
    effect().ColorAlpha = 0.5;
    effect().DrawString(1);
    ASSERT_EQ(context.calls.size(), 2u);
    EXPECT_EQ(context.calls[0].find("text 'A' (10,20)-(17,35) align 0"), 0u) << context.calls[0];
    EXPECT_EQ(context.calls[1].find("text 'B' (10,33)-(17,48) align 0"), 0u) << context.calls[1];
    EXPECT_NE(context.calls[1].find("color 255,0,0,127"), std::string::npos);
    EXPECT_EQ(context.getDrawMode(), kAntialias);
    EXPECT_EQ(effect().PenX, 17);
    EXPECT_EQ(effect().PenY, 33);

    effect().StringAt(2) = "C\n";  // an empty last line: down one row, no move right
    effect().DrawString(2);
    EXPECT_EQ(effect().PenX, 17);
    EXPECT_EQ(effect().PenY, 46);
}

TEST_F(Drawing, AMissingKeyDrawsNothingAndMovesNothing) {
    effect().PenX = 5;
    effect().PenY = 6;
    effect().DrawString(777);
    EXPECT_TRUE(context.calls.empty());
    EXPECT_EQ(effect().PenX, 5);
    EXPECT_EQ(effect().PenY, 6);
}

TEST_F(Drawing, NumbersAreFormattedAndBounded) {
    effect().DrawNumber(20260721, 0);
    effect().DrawNumber(20260721, -1);
    effect().DrawNumber(std::numeric_limits<double>::quiet_NaN(), 0);
    ASSERT_EQ(context.calls.size(), 3u);
    EXPECT_EQ(context.calls[0].find("text '20260721' "), 0u);
    EXPECT_EQ(context.calls[1].find("text '20260721.000000' "), 0u);
    EXPECT_EQ(context.calls[2].find("text 'nan' "), 0u);

    // Whole numbers as printf rounds them: the nearest, ties to even.
    const std::pair<double, const char*> wholes[] = {
        {2.5, "2"}, {3.5, "4"}, {-0.4, "-0"}, {0.5000001, "1"}, {1e21, "1000000000000000000000"}};
    for (const auto& [value, text] : wholes) {
        context.calls.clear();
        effect().DrawNumber(value, 0);
        ASSERT_EQ(context.calls.size(), 1u);
        EXPECT_EQ(context.calls[0].find("text '" + std::string(text) + "' "), 0u) << value;
    }

    for (double decimals : {400.0, 0.0}) {  // 309 digits and 400 decimals, or none
        context.calls.clear();
        effect().PenX = 0;
        effect().DrawNumber(1.7976931348623157e308, decimals);
        ASSERT_EQ(context.calls.size(), 1u);
        EXPECT_EQ(effect().PenX, 7.0 * 255);  // the first 255 characters are drawn
    }
}

TEST_F(Drawing, RectanglesLinesAndThePen) {
    effect().ColorRed = 0.5;
    effect().ColorGreen = 0.95;
    effect().ColorAlpha = 1;
    effect().FillRect(10.7, 20.2, 5, 5);
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls[0], "rect (10,20)-(15,25) style 1 fill 127,242,0,255 mode 0");
    EXPECT_EQ(effect().PenX, 15.7);
    EXPECT_EQ(effect().PenY, 25.2);

    context.calls.clear();
    effect().PenX = 0;
    effect().PenY = 0;
    effect().LineTo(399, 0);
    effect().LineTo(399, 399);
    ASSERT_EQ(context.calls.size(), 2u);
    EXPECT_EQ(context.calls[0], "line (0,0)-(399,0) 127,242,0,255 mode 3");
    EXPECT_EQ(context.calls[1], "line (399,0)-(399,399) 127,242,0,255 mode 3");
    EXPECT_EQ(effect().PenX, 399);
    EXPECT_EQ(effect().PenY, 399);
}

// What reaches a back end of 400 × 400 pixels: lines cut to two surface
// sizes beyond the edges (cut ends within a fraction of a pixel of them),
// rectangles shrunk to them, nothing that is not a number. The pen still
// goes where it was sent.
TEST(DrawContextReach, KeepsCoordinatesWithinTheBackEndsReach) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        CPoint from, to;
        bool drawn;
        CPoint drawnFrom, drawnTo;
    } lines[] = {
        {{0, 400}, {4.04, 390.5}, true, {0, 400}, {4.04, 390.5}},
        {{0, 400}, {4, -3.6e7}, true, {0, 400}, {0.000133, -800}},
        {{-1e9, 0}, {1e9, 0}, true, {-800, 0}, {1200, 0}},
        {{0, 0}, {inf, 0}, true, {0, 0}, {1200, 0}},
        {{-inf, 10}, {inf, 10}, true, {-800, 10}, {1200, 10}},
        {{-1e308, 5}, {1e308, 5}, true, {-800, 5}, {1200, 5}},
        {{2000, 0}, {3000, 10}, false, {}, {}},
        {{0, 0}, {nan, 5}, false, {}, {}},
        {{nan, nan}, {nan, nan}, false, {}, {}},
    };
    for (const Case& line : lines) {
        SCOPED_TRACE(testing::Message() << line.from.x << "," << line.from.y << " to " << line.to.x
                                        << "," << line.to.y);
        RecordingContext context;
        context.setSize(400, 400);
        context.moveTo(line.from);
        context.lineTo(line.to);
        ASSERT_EQ(context.calls.size(), line.drawn ? 1u : 0u);
        if (line.drawn) {
            double x1, y1, x2, y2;
            ASSERT_EQ(std::sscanf(context.calls[0].c_str(), "line (%lf,%lf)-(%lf,%lf)", &x1, &y1,
                                  &x2, &y2),
                      4);
            EXPECT_NEAR(x1, line.drawnFrom.x, 0.2);
            EXPECT_NEAR(y1, line.drawnFrom.y, 0.2);
            EXPECT_NEAR(x2, line.drawnTo.x, 0.2);
            EXPECT_NEAR(y2, line.drawnTo.y, 0.2);
        }
        CPoint pen = context.getPenPosition();
        EXPECT_TRUE((pen.x == line.to.x && pen.y == line.to.y) || std::isnan(line.to.x));
    }

    RecordingContext context;
    context.setSize(400, 400);
    context.drawRect(CRect{-1e9, -inf, 1e9, 20}, kDrawFilled);
    context.drawRect(CRect{nan, 0, 10, 10}, kDrawFilled);
    context.drawRect(CRect{1300, 0, 1400, 10}, kDrawFilled);
    context.drawEllipse(CRect{0, nan, 10, 10});
    context.drawArc(CRect{-5000, 0, -4000, 10}, 0, 90);
    context.drawPoint(CPoint{inf, 0}, kWhiteCColor);
    context.drawString("x", CPoint{nan, 0});
    context.drawString("x", CRect{0, 0, inf, 10});
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls[0].substr(0, 30), "rect (-800,-800)-(1200,20) sty");
}

TEST_F(Drawing, TheClearColourFillsTheSurfaceAtTheStartOfAFrame) {
    effect().ClearColor = 255;
    effect().BeginFrame();
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls[0], "rect (0,0)-(400,400) style 1 fill 255,0,0,255 mode 0");
    EXPECT_EQ(effect().PenX, 400);
    EXPECT_EQ(effect().SurfaceWidth, 400);

    context.calls.clear();
    effect().ClearColor = 0.000005;
    effect().BeginFrame();
    EXPECT_TRUE(context.calls.empty());
}

TEST_F(Drawing, NoPaintNoDrawingButThePenStillMoves) {
    CVeSTProbe::SetPaintContext(*host(), nullptr);
    effect().StringAt(1) = "text";
    effect().DrawString(1);
    effect().FillRect(1, 2, 3, 4);
    effect().Line(0, 0, 9, 8);
    EXPECT_EQ(effect().PenX, 9);
    EXPECT_EQ(effect().PenY, 8);
    EXPECT_EQ(VeSTSetDrawMode(host(), 3), 0);
    EXPECT_EQ(VeSTGetStringWidth(host(), "x"), 0.0);
    std::int32_t red = -1;
    EXPECT_EQ(VeSTGetPoint(host(), 0, 0, &red, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(red, -1);
    EXPECT_TRUE(context.calls.empty());
}

TEST_F(Drawing, ImagesLoadFromTheLibraryResourcesOnce) {
    EXPECT_EQ(effect().ImageAt(0).width, 99);  // number 0 through the same lookup
    TRunelImage& caption = effect().ImageAt(1);
    EXPECT_EQ(caption.width, 99);
    EXPECT_EQ(caption.height, 99);
    EXPECT_EQ(effect().ImageAt(3).width, 50);
    effect().PenX = 0;
    effect().PenY = 0;
    effect().DrawImage(1, 1, 0, 0, 0);
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls[0], "bitmap 99x99 (0,0)-(99,99) from 0,0 alpha 255");
    EXPECT_EQ(effect().PenX, 0);
}

TEST_F(Drawing, ImagesFallBackToAFileBesideTheLibrary) {
    effect().FileNameAt(9) = "/image-file-fallback.png";  // no resource 9
    TRunelImage& image = effect().ImageAt(9);
    EXPECT_EQ(image.width, 99);
    EXPECT_EQ(image.height, 99);
}

TEST_F(Drawing, AnImageThatCannotBeLoadedIsLoggedOnceAndMarked) {
    PrivateDebugLog log;
    effect().FileNameAt(7) = "no-such-image.png";
    effect().PenX = 20;
    effect().PenY = 30;
    effect().DrawImage(7, 1, 0, 0, 0);
    effect().DrawImage(7, 1, 0, 0, 0);
    EXPECT_TRUE(Drew("rect (20,30)-(20,30) style 1 fill 255,0,0,255"));
    EXPECT_TRUE(Drew("text 'ERROR' (20,30)-(20,30) align 1"));
    std::string expected = "Unable to load: " + ModulePath("no-such-image.png");
#ifdef _WIN32
    EXPECT_EQ(log.Added(), expected + "\r\n");
#else
    EXPECT_EQ(log.Path(), std::filesystem::temp_directory_path() /
                              ("mv-home-" + std::to_string(::getpid())) / "wemb.log.txt");
    EXPECT_EQ(log.Added(), expected + "\n");
#endif
}

TEST_F(Drawing, ASlotWithoutAFileNameIsTriedAgainOnceItHasOne) {
    EXPECT_EQ(effect().ImageAt(12).handle, nullptr);
    effect().FileNameAt(12) = "image-file-fallback.png";
    EXPECT_EQ(effect().ImageAt(12).width, 99);
}
