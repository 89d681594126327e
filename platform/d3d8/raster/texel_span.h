// texel_span.h: the point-sampled texel copy of one span (colour = (texel & andMask) | orMask),
// its fixed-point steppers, the exact one-pixel loop, and the two eight-pixel kernels built on
// them: SSE2 (texel_span_sse2.cpp) and AVX2 (texel_span_avx2.cpp).
// Needs: SSE2 (x86-64 baseline); AVX2 at run time, chosen by cpu_features.h; elsewhere the
// kernels run the one-pixel loop. The depth variants come from depth.h.
//   [X] texel coordinates in 24.40 fixed point, depth in 32.32 fixed point of D16 units + 0.5
//   [X] the texel index (v >> 40) & (size - 1): WRAP of a power-of-two side, negatives too
//   [X] the kernels hold those 64-bit values as two 32-bit words per pixel, eight pixels at a
//       time (AVX2 both; SSE2 the depth, its texel indices stepped as the loop steps them), and
//       give exactly the bits of the one-pixel loop (the proof is below)
//   [X] depth tested and written eight pixels at a time, colour stored for the passing ones
//   [X] spans of any length and start: the kernels end a span with its last eight pixels,
//       masking off those already drawn; spans under kMinKernelSpan take the one-pixel loop
//
// WHY TWO 32-BIT WORDS ARE EXACT
//   The loop's coordinate at pixel k is V_k = V_0 + k * dV modulo 2^64, and its texel index is
//   bits 40 and up of V_k, masked to the side. A kernel lane keeps V_k as hi = V_k >> 32 and
//   lo = V_k mod 2^32; stepping eight pixels adds the two words of 8 dV to them and carries one
//   from lo into hi exactly when lo wraps past 2^32: that is 64-bit addition done in two words,
//   so hi is always bits 32..63 of V_k and (hi >> 8) & (size - 1) is the loop's index, bit for
//   bit, for every side up to 2^24 texels (fastTexel takes up to 2^20) and every coordinate the
//   24.40 stepper takes (|s| < kFastTexelLimit = 2^19). The depth's integer part is hi of its
//   32.32 value the same way. No error bound is involved, so there is no range to fall back
//   from: the fallbacks are the span function's own (span.cpp: general path for coordinates
//   of 2^19 texels and more, or depth a hair outside [0, 1]).
//   A single 32-bit word stepped alone would not do: in 12.20 fixed point (the widest fraction
//   a 4096-texel side leaves) the step itself is rounded by up to 2^-21 texel, so after k steps
//   the coordinate may lie k * 2^-21 off the 24.40 one (2^-7 texel over 16384 pixels, far more
//   than the 2^-24 texel of kTexelBias): a pixel whose coordinate lies that close to a texel
//   boundary would take the texel beside the one every other path takes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8/raster/depth.h"

namespace raster {

// A value stepped along a span in fixed point: v, v + dv, v + 2 dv ... modulo 2^64 (wrapping
// is defined for unsigned; the values used never wrap).
struct Stepper {
    uint64_t v = 0, dv = 0;
};

// A texel coordinate stepped along a span in 24.40 fixed point. For power-of-two sizes the mask
// of the two's complement value is exactly the WRAP address mode (negative coordinates
// included). A constant shift and a mask cost less per pixel than a variable shift.
struct TexelStepper {
    uint64_t v = 0, dv = 0;
    uint64_t mask = 0;  // size - 1
    uint64_t index() const { return (v >> 40) & mask; }
};

// One texel-copy span, positioned at its first pixel. Plain data (no default values: it is
// made once per span, and zeroing it first cost more than the span's setup): its maker sets
// every field.
template <class D>
struct TexelSpan {
    uint32_t* color;  // the span's first pixel
    uint16_t* depth;  // its depth; null when D is DepthOff
    int n;            // pixels, >= 1
    Stepper z;        // D16 + 0.5 in 32.32 (D::kActive only)
    TexelStepper s, t;
    const uint32_t* texels;  // level 0, texel (0, 0)
    ptrdiff_t pitch;         // in texels
    uint32_t andMask, orMask;
    D test;
};

// The exact one-pixel loop over pixels from <= k < n of the span; kRowFixed: the texel row
// is the same all along (t.dv == 0). The span's fields are copied into locals first: the
// colour and depth stores could otherwise alias them, and the loop would reload them per pixel.
template <class D, bool kRowFixed>
void texelCopyLoopRows(const TexelSpan<D>& sp, int from) {
    const uint64_t k0 = static_cast<uint64_t>(from);
    const uint64_t ds = sp.s.dv, dt = sp.t.dv, dz = sp.z.dv, sMask = sp.s.mask, tMask = sp.t.mask;
    uint64_t s = sp.s.v + k0 * ds, t = sp.t.v + k0 * dt, z = sp.z.v + k0 * dz;
    const uint32_t* const texels = sp.texels;
    const ptrdiff_t pitch = sp.pitch;
    const uint32_t andMask = sp.andMask, orMask = sp.orMask;
    uint32_t* const color = sp.color;
    uint16_t* const depth = sp.depth;
    const D test = sp.test;
    const int n = sp.n;
    const uint32_t* row = texels + static_cast<ptrdiff_t>((t >> 40) & tMask) * pitch;
    for (int k = from; k < n; ++k, s += ds, z += dz) {
        if constexpr (!kRowFixed) {
            row = texels + static_cast<ptrdiff_t>((t >> 40) & tMask) * pitch;
            t += dt;
        }
        if constexpr (D::kActive) {
            const uint32_t zv = static_cast<uint32_t>(z >> 32);
            if (!test.test(zv, depth[k])) continue;
            if (test.write()) depth[k] = static_cast<uint16_t>(zv);
        }
        color[k] = (row[(s >> 40) & sMask] & andMask) | orMask;
    }
}

template <class D>
void texelCopyLoop(const TexelSpan<D>& sp, int from) {
    if (sp.t.dv == 0)
        texelCopyLoopRows<D, true>(sp, from);
    else
        texelCopyLoopRows<D, false>(sp, from);
}

// Spans shorter than this take the one-pixel loop in the kernels too: measured
// (texel_span_bench), setting up the lanes costs more than it saves on 12 pixels and less on 20.
inline constexpr int kMinKernelSpan = 16;

// The eight-pixel kernels: the same pixels as texelCopyLoop(sp, 0). The AVX2 one only where
// the processor has AVX2 (cpu_features.h).
template <class D>
void texelCopySse2(const TexelSpan<D>& sp);
template <class D>
void texelCopyAvx2(const TexelSpan<D>& sp);

}  // namespace raster
