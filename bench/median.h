// The middle of a benchmark's per-iteration figures, which one iteration
// slowed by the rest of a shared machine does not move.
#pragma once

#include <algorithm>
#include <vector>

namespace mv::bench {

// The upper middle value of an even count; values must not be empty.
inline double Median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace mv::bench
