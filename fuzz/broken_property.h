// How a fuzz target reports what it saw go wrong: the property's name on
// stderr, then an abort, which libFuzzer keeps as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void Broken(const char* property) {
    std::fprintf(stderr, "broken property: %s\n", property);
    std::abort();
}

inline void Check(bool holds, const char* property) {
    if (!holds) {
        Broken(property);
    }
}
