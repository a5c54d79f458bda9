// The vector step of the block measurement: a pair of doubles and the few
// operations on it, and four consecutive samples of a channel moved as they
// are and widened to two pairs. SSE2 on x86-64; plain C++ that a compiler
// may vectorise everywhere else (and on x86-64 too, for the tests). In a
// pair the earlier sample is in the low lane.
#pragma once

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct PortableLanes {
    struct Pair {
        double low, high;
    };

    static Pair Splat(double x) { return {x, x}; }
    static double Low(Pair x) { return x.low; }
    static double High(Pair x) { return x.high; }
    // The earlier pair's high lane, then the later pair's low lane.
    static Pair Straddle(Pair earlier, Pair later) { return {earlier.high, later.low}; }
    static Pair Add(Pair a, Pair b) { return {a.low + b.low, a.high + b.high}; }
    static Pair Subtract(Pair a, Pair b) { return {a.low - b.low, a.high - b.high}; }
    // Lane by lane a > b ? a : b, the maximum of the x86 instruction.
    static Pair Max(Pair a, Pair b) {
        return {a.low > b.low ? a.low : b.low, a.high > b.high ? a.high : b.high};
    }
    static Pair Magnitude(Pair x) { return {std::fabs(x.low), std::fabs(x.high)}; }
    // Sanitize: NaN and infinity become 0, the rest, -0 too, stays.
    static Pair FiniteOrZero(Pair x) { return {FiniteOrZero(x.low), FiniteOrZero(x.high)}; }
    // Whether both lanes are finite, for lanes that are not negative.
    static bool BothFinite(Pair x) { return IsFinite(x.low) && IsFinite(x.high); }

    template <typename Sample>
    struct Quad {
        struct Bits {
            Sample samples[4];
        };
        static Bits Load(const Sample* at) { return {{at[0], at[1], at[2], at[3]}}; }
        static void Store(Sample* at, const Bits& bits) {
            for (int i = 0; i < 4; ++i) {
                at[i] = bits.samples[i];
            }
        }
        static Pair First(const Bits& bits) { return {bits.samples[0], bits.samples[1]}; }
        static Pair Second(const Bits& bits) { return {bits.samples[2], bits.samples[3]}; }
    };

private:
    static bool IsFinite(double x) { return std::fabs(x) <= std::numeric_limits<double>::max(); }
    static double FiniteOrZero(double x) { return IsFinite(x) ? x : 0.0; }
};

#if defined(__SSE2__)
struct Sse2Lanes {
    using Pair = __m128d;

    static Pair Splat(double x) { return _mm_set1_pd(x); }
    static double Low(Pair x) { return _mm_cvtsd_f64(x); }
    static double High(Pair x) { return _mm_cvtsd_f64(_mm_unpackhi_pd(x, x)); }
    static Pair Straddle(Pair earlier, Pair later) { return _mm_shuffle_pd(earlier, later, 1); }
    static Pair Add(Pair a, Pair b) { return _mm_add_pd(a, b); }
    static Pair Subtract(Pair a, Pair b) { return _mm_sub_pd(a, b); }
    static Pair Max(Pair a, Pair b) { return _mm_max_pd(a, b); }
    static Pair Magnitude(Pair x) {
        const __m128d allButSign = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
        return _mm_and_pd(x, allButSign);
    }
    static Pair FiniteOrZero(Pair x) { return _mm_and_pd(x, FiniteMask(Magnitude(x))); }
    static bool BothFinite(Pair x) { return _mm_movemask_pd(FiniteMask(x)) == 3; }

    // Moved as raw bits, so that they go out exactly as they came in.
    template <typename Sample>
    struct Quad;

private:
    // All ones where a magnitude is finite; NaN compares false.
    static __m128d FiniteMask(__m128d magnitudes) {
        return _mm_cmple_pd(magnitudes, _mm_set1_pd(std::numeric_limits<double>::max()));
    }
};

template <>
struct Sse2Lanes::Quad<double> {
    struct Bits {
        __m128i first, second;
    };
    static Bits Load(const double* at) {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2))};
    }
    static void Store(double* at, Bits bits) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bits.first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 2), bits.second);
    }
    static Pair First(Bits bits) { return _mm_castsi128_pd(bits.first); }
    static Pair Second(Bits bits) { return _mm_castsi128_pd(bits.second); }
};

template <>
struct Sse2Lanes::Quad<float> {
    using Bits = __m128i;
    static Bits Load(const float* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    }
    static void Store(float* at, Bits bits) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bits);
    }
    static Pair First(Bits bits) { return _mm_cvtps_pd(_mm_castsi128_ps(bits)); }
    static Pair Second(Bits bits) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_unpackhi_epi64(bits, bits)));
    }
};

using NativeLanes = Sse2Lanes;
#else
using NativeLanes = PortableLanes;
#endif
