// depth.h: the D16 depth test: quantisation, the comparison functions, and the compile-time
// variants the fast span functions are built from.
// Needs: nothing beyond the rasterizer's types (raster.h: the D3DCMP_* values).
//   [X] D16: 0 is the near plane (z = 0), 65535 the far plane (z = 1); a depth z in [0, 1] is
//       stored as round(z * 65535), clamped (the same rounding clear uses)
//   [X] NEVER, LESS, EQUAL, LESSEQUAL (the default), GREATER, NOTEQUAL, GREATEREQUAL, ALWAYS,
//       comparing the new value with the stored one (new < stored for LESS)
//   [X] unknown functions pass (as ALWAYS); the device validates them
//   [X] no depth buffer or ZENABLE false: no test and no write; ZWRITEENABLE false: test only
#pragma once

#include <cstdint>

#include "platform/d3d8/raster/raster.h"

namespace raster {

inline constexpr double kDepthScale = 65535.0;

// round(z * 65535) for z in [0, 1], clamped; NaN gives 0.
inline uint16_t quantiseDepth(double z) {
    const double v = z * kDepthScale + 0.5;
    if (!(v >= 0.0)) return 0;
    if (v >= kDepthScale) return 65535;
    return static_cast<uint16_t>(v);
}

inline bool depthPasses(uint32_t func, uint32_t z, uint32_t stored) {
    switch (func) {
        case D3DCMP_NEVER: return false;
        case D3DCMP_LESS: return z < stored;
        case D3DCMP_EQUAL: return z == stored;
        case D3DCMP_LESSEQUAL: return z <= stored;
        case D3DCMP_GREATER: return z > stored;
        case D3DCMP_NOTEQUAL: return z != stored;
        case D3DCMP_GREATEREQUAL: return z >= stored;
        default: return true;
    }
}

// Compile-time depth variants for the fast span functions. Each has
//   static constexpr bool kActive;                         // any depth work at all
//   bool test(uint32_t z, uint32_t stored) const;
//   static constexpr bool kWrite / bool write() const;
struct DepthOff {
    static constexpr bool kActive = false;
    bool test(uint32_t, uint32_t) const { return true; }
    bool write() const { return false; }
};

struct DepthLessEqualWrite {  // the default state: D3DCMP_LESSEQUAL with ZWRITEENABLE
    static constexpr bool kActive = true;
    bool test(uint32_t z, uint32_t stored) const { return z <= stored; }
    bool write() const { return true; }
};

struct DepthAny {  // any function, write or not, decided at run time without a branch
    static constexpr bool kActive = true;
    uint32_t passBits =
        0b011;  // bit 0: passes when z < stored, bit 1: z == stored, bit 2: z > stored
    bool writes = true;
    bool test(uint32_t z, uint32_t stored) const {
        return (passBits >> ((z >= stored) + (z > stored))) & 1u;
    }
    bool write() const { return writes; }
};

// The passBits of a comparison function (unknown functions pass, as ALWAYS).
inline uint32_t depthPassBits(uint32_t func) {
    switch (func) {
        case D3DCMP_NEVER: return 0b000;
        case D3DCMP_LESS: return 0b001;
        case D3DCMP_EQUAL: return 0b010;
        case D3DCMP_LESSEQUAL: return 0b011;
        case D3DCMP_GREATER: return 0b100;
        case D3DCMP_NOTEQUAL: return 0b101;
        case D3DCMP_GREATEREQUAL: return 0b110;
        default: return 0b111;
    }
}

}  // namespace raster
