// How mvhost writes its numbers, in the summary and in the reports alike.
#pragma once

#include <string>

namespace mv::host {

// Five decimals below a million ("0.28750"), exponent form from there on
// ("1.23457e+07"); "nan", "inf" or "-inf" for the rest.
std::string FormatNumber(double value);

// A time in minutes and seconds to the millisecond ("1:05.250").
std::string ClockTime(double seconds);

}  // namespace mv::host
