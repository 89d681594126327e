// span.cpp: the span functions and their choice.
// Needs: SSE2 (x86-64 baseline); the AVX2 kernel only where cpu_features.h reports it.
// How: the constant, texel copy and Gouraud functions are templates instanced for DepthOff,
// DepthLessEqualWrite and DepthAny; the choice reads the vector level with the depth variant.
#include "platform/d3d8/raster/span.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d8/raster/cpu_features.h"
#include "platform/d3d8/raster/general_pixel.h"
#include "platform/d3d8/raster/numeric.h"
#include "platform/d3d8/raster/single_precision.h"
#include "platform/d3d8/raster/texel_span.h"

namespace raster {
namespace {

template <class Target>
void spanGeneral(const SpanJob& job, int y, int x0, int x1);

constexpr double kTwo32 = 4294967296.0;
constexpr double kTwo40 = 1099511627776.0;
constexpr double kFixedLimit = 1.0e18;  // below 2^60: sums of two stay inside 64 bits

// v in fixed point with 2^scale, as the unsigned accumulator the loops add to (wrapping is
// defined for unsigned; the values used never wrap).
uint64_t fixed(double v, double scale) {
    return static_cast<uint64_t>(roundClamped(v * scale, -kFixedLimit, kFixedLimit));
}

template <class D>
D depthFor(const PixelState& ctx) {
    if constexpr (std::is_same_v<D, DepthAny>)
        return DepthAny{depthPassBits(ctx.zFunc), ctx.zWrite};
    else
        return D{};
}

// Values interpolated along the span in 32.32 fixed point (Stepper, texel_span.h) are not
// clamped: the span functions check first that both ends lie inside the range the value is
// used in (the value is affine, so the whole span does), leaving the span to the general
// function otherwise; that only happens where rounding pushes a value a hair outside its range.

// Margin for the accumulated step error (at most 16384 steps of 2^-33).
constexpr double kStepMargin = 1.0 / 65536;

// p * scale + bias over x0 <= x < x1 of row y; false when an end leaves [0, limit).
bool stepperFor(const Plane& p, double scale, double bias, int x0, int x1, int y, double limit,
                Stepper& out) {
    const double a = p.at(x0, y) * scale + bias, b = p.at(x1 - 1, y) * scale + bias;
    if (!(a >= kStepMargin && a < limit - kStepMargin && b >= kStepMargin &&
          b < limit - kStepMargin))
        return false;
    out.v = fixed(a, kTwo32);
    out.dv = fixed(p.dx * scale, kTwo32);
    return true;
}

// Depth as D16 units + 0.5, so that the integer part is round(z * 65535).
bool depthStepper(const Plane& z, int x0, int x1, int y, Stepper& out) {
    return stepperFor(z, kDepthScale, 0.5, x0, x1, y, 65536.0, out);
}

#if defined(__SSE2__)
// D16 comparison in 16-bit lanes: SSE2 compares signed words, so both sides are offset by
// 0x8000 first. Returns a byte mask (two bits per pixel) of the pixels where z > stored.
inline int depthGreaterMask(__m128i zBiased, const uint16_t* stored) {
    const __m128i bias = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    const __m128i s =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stored)), bias);
    return _mm_movemask_epi8(_mm_cmpgt_epi16(zBiased, s));
}
#endif

template <class D>
void spanConstant(const SpanJob& job, int y, int x0, int x1) {
    const PixelState& ctx = *job.ctx;
    uint32_t* c = ctx.color + y * ctx.colorPitch;
    const uint32_t value = job.plan.value;
    if constexpr (!D::kActive) {
        std::fill(c + x0, c + x1, value);
    } else {
        Stepper z;
        if (!depthStepper(job.tri->z, x0, x1, y, z))
            return spanGeneral<Argb32Target>(job, y, x0, x1);
        const D depth = depthFor<D>(ctx);
        uint16_t* zr = ctx.depth + y * ctx.depthPitch;
        int x = x0;
#if defined(__SSE2__)
        if (std::is_same_v<D, DepthLessEqualWrite> && z.dv == 0) {  // one depth all along
            const uint16_t zv = static_cast<uint16_t>(z.v >> 32);
            const __m128i zValue = _mm_set1_epi16(static_cast<int16_t>(zv));
            const __m128i zBiased =
                _mm_xor_si128(zValue, _mm_set1_epi16(static_cast<int16_t>(0x8000)));
            const __m128i color = _mm_set1_epi32(static_cast<int32_t>(value));
            for (; x + 8 <= x1; x += 8) {
                const int fail = depthGreaterMask(zBiased, zr + x);
                if (fail == 0) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(zr + x), zValue);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(c + x), color);
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(c + x + 4), color);
                    continue;
                }
                for (int k = 0; k < 8; ++k)
                    if (!(fail & (1 << (2 * k)))) {
                        zr[x + k] = zv;
                        c[x + k] = value;
                    }
            }
        }
#endif
        for (z.v += static_cast<uint64_t>(x - x0) * z.dv; x < x1; ++x, z.v += z.dv) {
            const uint32_t zv = static_cast<uint32_t>(z.v >> 32);
            if (!depth.test(zv, zr[x])) continue;
            if (depth.write()) zr[x] = static_cast<uint16_t>(zv);
            c[x] = value;
        }
    }
}

TexelStepper texelStepper(const Plane& p, int x0, int y, int size) {
    TexelStepper out;
    out.v = fixed(p.at(x0, y) + kTexelBias, kTwo40);  // |s| < kFastTexelLimit: below 2^59
    out.dv = fixed(p.dx, kTwo40);
    out.mask = static_cast<uint64_t>(size) - 1;
    return out;
}

// The texel copy, eight pixels at a time by `kernel` (texel_span.h).
template <class D, void (*kernel)(const TexelSpan<D>&)>
void spanTexelCopy(const SpanJob& job, int y, int x0, int x1) {
    const PixelState& ctx = *job.ctx;
    const Triangle& tri = *job.tri;
    const TextureLevel& level = ctx.tex.levels[0];
    Stepper z{0, 0};
    if (D::kActive && !depthStepper(tri.z, x0, x1, y, z))
        return spanGeneral<Argb32Target>(job, y, x0, x1);
    const TexelSpan<D> sp{ctx.color + y * ctx.colorPitch + x0,
                          D::kActive ? ctx.depth + y * ctx.depthPitch + x0 : nullptr,
                          x1 - x0,
                          z,
                          texelStepper(tri.s, x0, y, level.width),
                          texelStepper(tri.t, x0, y, level.height),
                          level.texels,
                          level.pitch,
                          job.plan.andMask,
                          job.plan.orMask,
                          depthFor<D>(ctx)};
    kernel(sp);
}

template <class D>
void spanGouraud(const SpanJob& job, int y, int x0, int x1) {
    const PixelState& ctx = *job.ctx;
    const Triangle& tri = *job.tri;
    // Each channel + 0.5 in 32.32 fixed point less one unit of it, so that the integer part is
    // the rounded value with exact halves going down (combine.h, colorChannel).
    Stepper r, g, b, a, z;
    constexpr double kHalfDown = 0.5 - 1.0 / kTwo32;
    if (!stepperFor(tri.r, 1.0, kHalfDown, x0, x1, y, 256.0, r) ||
        !stepperFor(tri.g, 1.0, kHalfDown, x0, x1, y, 256.0, g) ||
        !stepperFor(tri.b, 1.0, kHalfDown, x0, x1, y, 256.0, b) ||
        !stepperFor(tri.a, 1.0, kHalfDown, x0, x1, y, 256.0, a) ||
        (D::kActive && !depthStepper(tri.z, x0, x1, y, z)))
        return spanGeneral<Argb32Target>(job, y, x0, x1);
    uint32_t* c = ctx.color + y * ctx.colorPitch;
    const D depth = depthFor<D>(ctx);
    uint16_t* zr = D::kActive ? ctx.depth + y * ctx.depthPitch : nullptr;
    for (int x = x0; x < x1; ++x, r.v += r.dv, g.v += g.dv, b.v += b.dv, a.v += a.dv) {
        if constexpr (D::kActive) {
            const uint32_t zv = static_cast<uint32_t>(z.v >> 32);
            z.v += z.dv;
            if (!depth.test(zv, zr[x])) continue;
            if (depth.write()) zr[x] = static_cast<uint16_t>(zv);
        }
        c[x] = static_cast<uint32_t>((a.v >> 32) << 24 | (r.v >> 32) << 16 | (g.v >> 32) << 8 |
                                     (b.v >> 32));
    }
}

template <class D>
SpanSet spansFor() {
    SpanSet set;
    set.constant = spanConstant<D>;
    set.texelCopy = simdLevel() == SimdLevel::Avx2 ? spanTexelCopy<D, texelCopyAvx2<D>>
                                                   : spanTexelCopy<D, texelCopySse2<D>>;
    set.gouraud = spanGouraud<D>;
    set.general = spanGeneral<Argb32Target>;
    return set;
}

template <class Target>
void spanGeneral(const SpanJob& job, int y, int x0, int x1) {
    const PixelState& ctx = *job.ctx;
    const Triangle& tri = *job.tri;
    const double fy = y;
    auto row = [fy](const Plane& p) { return p.c + p.dy * fy; };
    const double zRow = row(tri.z), qRow = row(tri.q), sRow = row(tri.s), tRow = row(tri.t);
    const double rRow = row(tri.r), gRow = row(tri.g), bRow = row(tri.b), aRow = row(tri.a);
    const bool textured = ctx.tex.levels != nullptr;
    const Color constantColor = colorOf(tri.color);
    // The single-precision diffuse, a chunk of the row at a time, for the channels the stage
    // MODULATEs in single precision. When that is the colour, the double-precision diffuse is
    // left at 0 in r, g and b, which nothing else reads (the alpha operation reads the diffuse
    // alpha only, but for DOTPRODUCT3).
    const SinglePlanes* planes = job.single;
    const bool singleColor = planes && ctx.singleColorScale != 0;
    const bool singleAlpha = planes && ctx.singleAlphaScale != 0;
    const bool colorInSingle = singleColor && ctx.stage.alphaOp != D3DTOP_DOTPRODUCT3;
    constexpr int kChunk = 64;
    float single[4][kChunk];
    for (int x = x0, k = kChunk; x < x1; ++x, ++k) {
        if (planes && k == kChunk) {
            const int n = std::min(kChunk, x1 - x);
            if (singleColor)
                for (int i = 0; i < 3; ++i) singleRow(planes->channel[i], y, x, n, single[i]);
            if (singleAlpha) singleRow(planes->channel[3], y, x, n, single[3]);
            k = 0;
        }
        const double fx = x;
        const uint32_t z = quantiseDepth(zRow + tri.z.dx * fx);
        double q = qRow + tri.q.dx * fx;
        if (!(q > 0.0)) q = 1e-300;  // rounding at a sliver's tip; keeps the divide finite
        const double inv = 1.0 / q;
        double s = 0, t = 0, lod = 0;
        if (textured) {
            s = (sRow + tri.s.dx * fx) * inv;
            t = (tRow + tri.t.dx * fx) * inv;
            if (ctx.tex.needsLod) {
                // d(S/Q) = (dS - s dQ) / Q along x and along y.
                const double sx = (tri.s.dx - s * tri.q.dx) * inv,
                             tx = (tri.t.dx - t * tri.q.dx) * inv;
                const double sy = (tri.s.dy - s * tri.q.dy) * inv,
                             ty = (tri.t.dy - t * tri.q.dy) * inv;
                lod = 0.5 * std::log2(std::max(sx * sx + tx * tx, sy * sy + ty * ty));
            }
        }
        Fragment f{z, s, t, lod, constantColor};
        if (!tri.colorConstant) {
            const double a = (aRow + tri.a.dx * fx) * inv;
            f.diffuse = colorInSingle ? interpolatedColor(0, 0, 0, a)
                                      : interpolatedColor((rRow + tri.r.dx * fx) * inv,
                                                          (gRow + tri.g.dx * fx) * inv,
                                                          (bRow + tri.b.dx * fx) * inv, a);
        }
        if (planes) {
            f.hasSingle = true;
            if (singleColor) f.single = {single[0][k], single[1][k], single[2][k], 0.0f};
            if (singleAlpha) f.single.a = single[3][k];
        }
        shadePixel<Target>(ctx, x, y, f);
    }
}

}  // namespace

SpanFn generalSpan(const PixelState& ctx) {
    return withTarget(ctx, []<class Target>() -> SpanFn { return spanGeneral<Target>; });
}

SpanSet chooseSpans(const PixelState& ctx) {
    SpanSet set;
    if (!ctx.depth)
        set = spansFor<DepthOff>();
    else if (ctx.zFunc == D3DCMP_LESSEQUAL && ctx.zWrite)
        set = spansFor<DepthLessEqualWrite>();
    else
        set = spansFor<DepthAny>();
    set.general = generalSpan(ctx);
    return set;
}

SpanFn pickSpan(const SpanSet& set, const PixelState& ctx, const Triangle& tri,
                const CombinePlan& plan) {
    if (ctx.generalOnly || ctx.alphaTest || ctx.blend || !ctx.fastWrites) return set.general;
    switch (plan.kind) {
        case CombineKind::Constant: return set.constant;
        case CombineKind::TexelCopy:
            return (tri.affine && ctx.fastTexel && tri.stMax < kFastTexelLimit) ? set.texelCopy
                                                                                : set.general;
        case CombineKind::Gouraud: return tri.affine ? set.gouraud : set.general;
        default: return set.general;
    }
}

}  // namespace raster
