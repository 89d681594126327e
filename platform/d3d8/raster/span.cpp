// span.cpp: the span functions and their choice.
// Needs: span.h, shade.h, numeric.h.
//   [X] general (double, perspective-correct, LOD when the filters need it)
//   [X] constant / texel copy / Gouraud for DepthOff, DepthLessEqualWrite and DepthAny
#include "span.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "numeric.h"
#include "shade.h"

namespace raster {
namespace {

constexpr double kTwo32 = 4294967296.0;
constexpr double kTwo40 = 1099511627776.0;
constexpr double kFixedLimit = 1.0e18;  // below 2^60: sums of two stay inside 64 bits

// v in fixed point with 2^scale, as the unsigned accumulator the loops add to (wrapping is
// defined for unsigned; the values used never wrap).
uint64_t fixed(double v, double scale) {
    return static_cast<uint64_t>(roundClamped(v * scale, -kFixedLimit, kFixedLimit));
}

// D16 value of a 32.32 accumulator holding z * 65535 + 0.5.
inline uint32_t depthOf(uint64_t z) {
    const int64_t v = static_cast<int64_t>(z) >> 32;
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 65535));
}

template <class D>
D depthFor(const DrawContext& ctx) {
    if constexpr (std::is_same_v<D, DepthAny>) return DepthAny{ctx.zFunc, ctx.zWrite};
    else return D{};
}

// Depth at the span start and its step, 32.32 fixed point of z * 65535 + 0.5.
struct DepthStep {
    uint64_t z = 0, dz = 0;
};

DepthStep depthStep(const Plane& p, int x, int y) {
    return {fixed(p.at(x, y) * kDepthScale + 0.5, kTwo32), fixed(p.dx * kDepthScale, kTwo32)};
}

template <class D>
void spanConstant(const SpanJob& job, int y, int x0, int x1) {
    const DrawContext& ctx = *job.ctx;
    uint32_t* c = ctx.color + y * ctx.colorPitch;
    const uint32_t value = job.plan.value;
    if constexpr (!D::kActive) {
        std::fill(c + x0, c + x1, value);
    } else {
        const D depth = depthFor<D>(ctx);
        uint16_t* zr = ctx.depth + y * ctx.depthPitch;
        DepthStep z = depthStep(job.tri->z, x0, y);
        for (int x = x0; x < x1; ++x, z.z += z.dz) {
            const uint32_t zv = depthOf(z.z);
            if (!depth.test(zv, zr[x])) continue;
            if (depth.write()) zr[x] = static_cast<uint16_t>(zv);
            c[x] = value;
        }
    }
}

template <class D>
void spanTexelCopy(const SpanJob& job, int y, int x0, int x1) {
    const DrawContext& ctx = *job.ctx;
    const Triangle& tri = *job.tri;
    const TextureLevel& level = ctx.tex.levels[0];
    const uint32_t* texels = level.texels;
    const ptrdiff_t pitch = level.pitch;
    const int64_t wMask = level.width - 1, hMask = level.height - 1;
    const uint32_t andMask = job.plan.andMask, orMask = job.plan.orMask;

    uint64_t s = fixed(tri.s.at(x0, y) + kTexelBias, kTwo40), ds = fixed(tri.s.dx, kTwo40);
    uint64_t t = fixed(tri.t.at(x0, y) + kTexelBias, kTwo40), dt = fixed(tri.t.dx, kTwo40);
    auto texel = [&]() {
        const int64_t i = (static_cast<int64_t>(s) >> 40) & wMask;
        const int64_t j = (static_cast<int64_t>(t) >> 40) & hMask;
        return (texels[j * pitch + i] & andMask) | orMask;
    };
    uint32_t* c = ctx.color + y * ctx.colorPitch;
    if constexpr (!D::kActive) {
        for (int x = x0; x < x1; ++x, s += ds, t += dt) c[x] = texel();
    } else {
        const D depth = depthFor<D>(ctx);
        uint16_t* zr = ctx.depth + y * ctx.depthPitch;
        DepthStep z = depthStep(tri.z, x0, y);
        for (int x = x0; x < x1; ++x, s += ds, t += dt, z.z += z.dz) {
            const uint32_t zv = depthOf(z.z);
            if (!depth.test(zv, zr[x])) continue;
            if (depth.write()) zr[x] = static_cast<uint16_t>(zv);
            c[x] = texel();
        }
    }
}

template <class D>
void spanGouraud(const SpanJob& job, int y, int x0, int x1) {
    const DrawContext& ctx = *job.ctx;
    const Triangle& tri = *job.tri;
    // Each channel in 32.32 fixed point, +0.5 so that the shift rounds to nearest.
    uint64_t r = fixed(tri.r.at(x0, y) + 0.5, kTwo32), dr = fixed(tri.r.dx, kTwo32);
    uint64_t g = fixed(tri.g.at(x0, y) + 0.5, kTwo32), dg = fixed(tri.g.dx, kTwo32);
    uint64_t b = fixed(tri.b.at(x0, y) + 0.5, kTwo32), db = fixed(tri.b.dx, kTwo32);
    uint64_t a = fixed(tri.a.at(x0, y) + 0.5, kTwo32), da = fixed(tri.a.dx, kTwo32);
    auto ch = [](uint64_t v) {
        return static_cast<uint32_t>(std::clamp<int64_t>(static_cast<int64_t>(v) >> 32, 0, 255));
    };
    auto color = [&]() { return (ch(a) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b); };
    uint32_t* c = ctx.color + y * ctx.colorPitch;
    const D depth = depthFor<D>(ctx);
    uint16_t* zr = D::kActive ? ctx.depth + y * ctx.depthPitch : nullptr;
    DepthStep z = D::kActive ? depthStep(tri.z, x0, y) : DepthStep{};
    for (int x = x0; x < x1; ++x, r += dr, g += dg, b += db, a += da, z.z += z.dz) {
        if constexpr (D::kActive) {
            const uint32_t zv = depthOf(z.z);
            if (!depth.test(zv, zr[x])) continue;
            if (depth.write()) zr[x] = static_cast<uint16_t>(zv);
        }
        c[x] = color();
    }
}

template <class D>
SpanSet spansFor() {
    SpanSet set;
    set.constant = spanConstant<D>;
    set.texelCopy = spanTexelCopy<D>;
    set.gouraud = spanGouraud<D>;
    set.general = spanGeneral;
    return set;
}

}  // namespace

void spanGeneral(const SpanJob& job, int y, int x0, int x1) {
    const DrawContext& ctx = *job.ctx;
    const Triangle& tri = *job.tri;
    const double fy = y;
    auto row = [fy](const Plane& p) { return p.c + p.dy * fy; };
    const double zRow = row(tri.z), qRow = row(tri.q), sRow = row(tri.s), tRow = row(tri.t);
    const double rRow = row(tri.r), gRow = row(tri.g), bRow = row(tri.b), aRow = row(tri.a);
    const bool textured = ctx.tex.levels != nullptr;
    for (int x = x0; x < x1; ++x) {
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
                const double sx = (tri.s.dx - s * tri.q.dx) * inv, tx = (tri.t.dx - t * tri.q.dx) * inv;
                const double sy = (tri.s.dy - s * tri.q.dy) * inv, ty = (tri.t.dy - t * tri.q.dy) * inv;
                lod = 0.5 * std::log2(std::max(sx * sx + tx * tx, sy * sy + ty * ty));
            }
        }
        const uint32_t diffuse =
            tri.colorConstant ? tri.color
                              : packColor((rRow + tri.r.dx * fx) * inv, (gRow + tri.g.dx * fx) * inv,
                                          (bRow + tri.b.dx * fx) * inv, (aRow + tri.a.dx * fx) * inv);
        shadePixel(ctx, x, y, z, s, t, diffuse, lod);
    }
}

SpanSet chooseSpans(const DrawContext& ctx) {
    if (!ctx.depth) return spansFor<DepthOff>();
    if (ctx.zFunc == D3DCMP_LESSEQUAL && ctx.zWrite) return spansFor<DepthLessEqualWrite>();
    return spansFor<DepthAny>();
}

SpanFn pickSpan(const SpanSet& set, const DrawContext& ctx, const Triangle& tri, const CombinePlan& plan) {
    if (ctx.generalOnly || ctx.alphaTest || ctx.blend) return set.general;
    switch (plan.kind) {
        case CombineKind::Constant: return set.constant;
        case CombineKind::TexelCopy:
            return (tri.affine && ctx.fastTexel && tri.stMax < kFastTexelLimit) ? set.texelCopy : set.general;
        case CombineKind::Gouraud: return tri.affine ? set.gouraud : set.general;
        default: return set.general;
    }
}

}  // namespace raster
