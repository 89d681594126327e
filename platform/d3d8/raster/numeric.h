// numeric.h: the rasterizer's number helpers: safe float-to-integer conversion, floor division,
// and exact incremental floor quotients for edge and line stepping.
// Needs: nothing but the standard library.
//   [X] float -> integer conversions clamp first (out-of-range conversion is undefined), NaN -> low
//   [X] rounding to nearest without a library call (SSE2 cvtsd2si), halves to even
//   [X] floor division of signed 64-bit values by a positive divisor
//   [X] FloorStepper: q = floor(n / d) kept exact while n grows by a fixed step, no division per step
//   [X] fusedMultiplyAdd: a * b + c in single precision, rounded once, on any x86-64 (no FMA
//       instruction needed), bit for bit the result of an FMA instruction for results in the
//       normal range; a subnormal result may be one unit off (never met: the values it serves
//       are colours in [0, 1] and their planes)
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {

// Sub-pixel precision of screen positions: 8 fractional bits (1/256 pixel). With positions kept
// inside the guard band (|coordinate| <= 2^15 pixels, so 2^23 in fixed point), every edge and
// line product stays below 2^50 and fits a signed 64-bit integer with room to spare.
inline constexpr int kSubPixelBits = 8;
inline constexpr int64_t kSubPixel = int64_t{1} << kSubPixelBits;  // 256 units per pixel

// v rounded to the nearest integer, halves to even; |v| < 2^63. One instruction with SSE2
// (the default rounding mode), instead of a library call.
inline int64_t nearestInt(double v) {
#if defined(__SSE2__) && defined(__x86_64__)
    return _mm_cvtsd_si64(_mm_set_sd(v));
#else
    return std::llrint(v);
#endif
}

// v clamped to [lo, hi] and rounded to nearest (halves to even); NaN gives lo.
inline int64_t roundClamped(double v, double lo, double hi) {
    if (!(v >= lo)) return static_cast<int64_t>(lo);  // also NaN
    if (v > hi) return static_cast<int64_t>(hi);
    return nearestInt(v);
}

// floor(v) clamped to [lo, hi]; NaN gives lo.
inline int64_t floorClamped(double v, double lo, double hi) {
    if (!(v >= lo)) return static_cast<int64_t>(lo);
    if (v > hi) return static_cast<int64_t>(hi);
    return static_cast<int64_t>(std::floor(v));
}

// floor(n / d) for d > 0 (C++ division truncates toward zero).
inline int64_t floorDiv(int64_t n, int64_t d) {
    const int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// ceil(n / d) for d > 0.
inline int64_t ceilDiv(int64_t n, int64_t d) { return -floorDiv(-n, d); }

// Keeps q = floor(n / d) for n = n0 + k * step, k = 0, 1, 2...: one add and one compare per step.
// d > 0; |n| and |step| below 2^62.
struct FloorStepper {
    int64_t q = 0;   // current floor(n / d)
    int64_t r = 0;   // remainder, 0 <= r < d
    int64_t d = 1;   // divisor, > 0
    int64_t qs = 0;  // floor(step / d)
    int64_t rs = 0;  // step - qs * d, 0 <= rs < d

    void init(int64_t n, int64_t divisor, int64_t step) {
        d = divisor;
        q = floorDiv(n, d);
        r = n - q * d;
        qs = floorDiv(step, d);
        rs = step - qs * d;
    }
    void next() {
        q += qs;
        r += rs;
        if (r >= d) {
            r -= d;
            ++q;
        }
    }
};

// a * b + c rounded once to the nearest float (halves to even). The product of two floats is
// exact in double and the sum is rounded once there; rounding that to a float again goes wrong
// only when the double lands exactly halfway between two floats while the exact sum does not
// (the two-sum error e says which side it lies on): then the double is moved one unit toward it
// first.
inline float fusedMultiplyAdd(float a, float b, float c) {
    const double p = static_cast<double>(a) * b;
    double s = p + c;
    const double t = s - p;
    const double e = (p - (s - t)) + (c - t);  // s + e == p + c exactly
    uint64_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    constexpr uint64_t kBelowFloat = (uint64_t{1} << 29) - 1;  // the bits a float drops
    if (e != 0.0 && (bits & kBelowFloat) == (uint64_t{1} << 28))
        s = std::nextafter(s, e > 0.0 ? HUGE_VAL : -HUGE_VAL);
    return static_cast<float>(s);
}

}  // namespace raster
