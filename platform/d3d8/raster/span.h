// span.h: the span functions, which shade the pixels [x0, x1) of one row of one triangle, and
// the choice among them, made once per draw (depth variant) and once per triangle (what the
// combiner needs).
// Needs: SSE2 (x86-64 baseline); AVX2 at run time, chosen by cpu_features.h. Implemented in
// span.cpp, the texel copy's kernels in texel_span_sse2.cpp and texel_span_avx2.cpp.
//   [X] general: any state and target format, perspective-correct, per pixel in double
//       (general_pixel.h), one instance per target format; LOD only when the filters need it
//   [X] the fast functions write X8R8G8B8 targets with every channel enabled only
//   [X] constant colour: any w (depth is affine in screen space anyway)
//   [X] texel copy: affine (equal w), point sampled level 0, WRAP, power-of-two texture, texel
//       coordinates stepped in 24.40 fixed point (error below 2^-27 texel over a span of 16384);
//       depth test, texel fetch and store eight pixels at a time on 32-bit words that keep
//       those values exactly (texel_span.h), with AVX2 where the processor has it, else SSE2
//       (depth in words, texel indices one pixel at a time: no gather)
//   [X] Gouraud: affine, colour channels stepped in 32.32 fixed point
//   [X] each fast function built for: no depth, LESSEQUAL with write, any function (run time);
//       the texel copy's kernel, SSE2 or AVX2, chosen with the depth variant, once per draw
//   [X] depth stepped in 32.32 fixed point of D16 units, rounded as quantiseDepth rounds
//   [X] no alpha test and no blending in the fast functions: those draws use the general one
#pragma once

#include "platform/d3d8/raster/combine.h"
#include "platform/d3d8/raster/pixel_state.h"
#include "platform/d3d8/raster/setup.h"
#include "platform/d3d8/raster/single_precision.h"

namespace raster {

struct SpanJob {
    const PixelState* ctx = nullptr;
    const Triangle* tri = nullptr;
    CombinePlan plan;
    const SinglePlanes* single = nullptr;  // the single-precision diffuse, when the draw wants it
};

// Shades pixels x0 <= x < x1 of row y; the span lies inside ctx->box.
using SpanFn = void (*)(const SpanJob& job, int y, int x0, int x1);

struct SpanSet {
    SpanFn constant = nullptr;
    SpanFn texelCopy = nullptr;
    SpanFn gouraud = nullptr;
    SpanFn general = nullptr;
};

// Texel coordinates below this size (at all three vertices) fit the 24.40 fixed point of the
// texel copy with a margin.
inline constexpr double kFastTexelLimit = 524288.0;  // 2^19: 2^59 in 24.40, sums stay in 64 bits

// Once per draw: the depth variant of every fast function.
SpanSet chooseSpans(const PixelState& ctx);

// Once per triangle: the function for this triangle's plan.
SpanFn pickSpan(const SpanSet& set, const PixelState& ctx, const Triangle& tri,
                const CombinePlan& plan);

// The general function for the context's target format (lines and points use general_pixel.h
// directly).
SpanFn generalSpan(const PixelState& ctx);

}  // namespace raster
