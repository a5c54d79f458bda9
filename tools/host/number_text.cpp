#include "tools/host/number_text.h"

#include <cmath>
#include <cstdio>

namespace mv::host {

std::string FormatNumber(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(value) < 1e6 ? "%.5f" : "%.5e", value);
    return text;
}

std::string ClockTime(double seconds) {
    char text[48];
    const long long minutes = static_cast<long long>(seconds / 60);
    std::snprintf(text, sizeof text, "%lld:%06.3f", minutes,
                  seconds - 60.0 * static_cast<double>(minutes));
    return text;
}

}  // namespace mv::host
