// Reading a slew plot's picture as its reader does: the ceiling lines by
// their olive, and the right channel's red above them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

namespace mv::test {

struct Rgb {
    int red, green, blue;
};

struct Ceilings {
    bool found = false;
    int upperRow = 0, lowerRow = 0;
    int left = 0, right = 0;
    // Where a column lies between the plot's edges, 0 to 1.
    double place(int x) const { return (x - left) / static_cast<double>(right - left); }
};

class Picture {
public:
    Picture(std::vector<unsigned char> rgba, int width) : rgba_(std::move(rgba)), width_(width) {}
    int height() const { return static_cast<int>(rgba_.size() / 4 / width_); }
    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
        return {rgba_[i], rgba_[i + 1], rgba_[i + 2]};
    }
    // The ceilings' olive.
    bool ceilingAt(int x, int y) const {
        const Rgb c = at(x, y);
        return c.red > 90 && std::abs(c.red - c.green) < 20 && c.blue < 40;
    }
    bool redAt(int x, int y) const {
        const Rgb c = at(x, y);
        return c.red > 100 && c.green < 60 && c.blue < 60;
    }

    // The two ceiling lines, found in the middle column, and the upper one's
    // ends, which are the plot's left and right edges.
    Ceilings ceilings() const {
        Ceilings found;
        std::vector<int> rows;
        for (int y = 0; y < height(); ++y) {
            if (ceilingAt(width_ / 2, y)) rows.push_back(y);
        }
        if (rows.size() != 2) return found;
        found = {true, rows[0], rows[1], width_ / 2, width_ / 2};
        while (ceilingAt(found.left - 1, found.upperRow)) --found.left;
        while (ceilingAt(found.right + 1, found.upperRow)) ++found.right;
        return found;
    }

    // The first and last columns with red above the upper ceiling, within
    // as far again as the ceilings lie apart (below the legend); -1 and -1
    // where there is none.
    std::pair<int, int> redAboveTheUpperCeiling(const Ceilings& lines) const {
        std::pair<int, int> red{-1, -1};
        const int gap = lines.lowerRow - lines.upperRow;
        for (int y = lines.upperRow - gap; y < lines.upperRow; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (!redAt(x, y)) continue;
                red.first = red.first < 0 ? x : std::min(red.first, x);
                red.second = std::max(red.second, x);
            }
        }
        return red;
    }

private:
    std::vector<unsigned char> rgba_;
    int width_;
};

// The plot shows one spike in red above the upper ceiling, `place` of the
// way along the time axis (0 to 1), and no other red there.
inline void ExpectALoneRedSpikeAt(const Picture& picture, double place) {
    const Ceilings ceilings = picture.ceilings();
    ASSERT_TRUE(ceilings.found) << "no ceiling lines";
    const auto [left, right] = picture.redAboveTheUpperCeiling(ceilings);
    ASSERT_GE(right, 0) << "no red above the upper ceiling";
    EXPECT_LE(right - left, 2);
    EXPECT_NEAR(ceilings.place(left), place, 0.005);
}

}  // namespace mv::test
