// The value rules every translated section obeys: turning a value into an
// index, sanitising stores, and the bound on every loop.
#pragma once

#include <cmath>
#include <cstdint>

// A value as an int32 index or key: truncation toward zero after a nudge of
// 0.0001 away from zero; NaN and values outside int32 give INT32_MIN.
inline std::int32_t ToInt(double x) {
    double nudged = x < 0 ? x - 0.0001 : x + 0.0001;
    if (!(nudged > -2147483649.0 && nudged < 2147483648.0)) {
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(nudged);
}

// What a section may store: NaN and infinities become 0.
inline double Sanitize(double x) {
    return std::isfinite(x) ? x : 0.0;
}

// Bounds one translated loop to at most 1,000,000 passes of its body; the
// loop's own condition is tested first, the count after it:
//   LoopLimit loop;  while (loop.Enter(condition)) { ... }
//   LoopLimit loop;  do { ... } while (loop.Repeat(condition));
class LoopLimit {
public:
    static constexpr long kMaxPasses = 1000000;
    bool Enter(bool condition) { return condition && passes++ < kMaxPasses; }
    bool Repeat(bool condition) { return condition && ++passes < kMaxPasses; }

private:
    long passes = 0;
};
