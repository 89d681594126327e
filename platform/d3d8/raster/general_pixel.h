// general_pixel.h: the general per-pixel path: depth test, texture sample, combiner, alpha test,
// depth write, blending, colour write, for any state and any target format. The general span
// function, lines and points all end here; the specialised span functions must give the same
// pixels.
// Needs: nothing beyond the per-pixel stages it chains (depth, sample, combine, blend, target)
// and the draw's PixelState.
//   [X] the logical order (alpha test before the depth write); a pixel failing the depth test
//       is not shaded at all, which cannot change the result
//   [X] the interpolated colour given to the combiner unrounded, clamped to [0, 255]; the
//       combiner's output rounded once, exact halves down on triangles and up on lines and
//       points (combine.h, Tie); the alpha test reads the output alpha before that rounding
//   [X] blending and COLORWRITEENABLE read the stored pixel back (16-bit ones expanded,
//       target.h); the channels left out of COLORWRITEENABLE keep their stored value, and the
//       depth is written all the same
//   [X] a texel MODULATEd by the diffuse takes the single-precision diffuse where the triangle
//       has it (single_precision.h), in place of the double-precision one
//   [X] one function per target format (Argb32, Rgb565, Xrgb1555), chosen once per draw: no
//       per-pixel test of the format
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/d3d8/raster/blend.h"
#include "platform/d3d8/raster/combine.h"
#include "platform/d3d8/raster/depth.h"
#include "platform/d3d8/raster/pixel_state.h"
#include "platform/d3d8/raster/sample.h"
#include "platform/d3d8/raster/single_precision.h"
#include "platform/d3d8/raster/target.h"

namespace raster {

// How pixels of each target format are found, read back and stored.
struct Argb32Target {
    using Pixel = uint32_t;
    static Pixel* at(const PixelState& c, int x, int y) { return c.color + y * c.colorPitch + x; }
    static uint32_t load(Pixel p) { return p; }
    static Pixel store(uint32_t argb) { return argb; }
};
struct Rgb565Target {
    using Pixel = uint16_t;
    static Pixel* at(const PixelState& c, int x, int y) { return c.color16 + y * c.colorPitch + x; }
    static uint32_t load(Pixel p) { return fromR5G6B5(p); }
    static Pixel store(uint32_t argb) { return toR5G6B5(argb); }
};
struct Xrgb1555Target {
    using Pixel = uint16_t;
    static Pixel* at(const PixelState& c, int x, int y) { return c.color16 + y * c.colorPitch + x; }
    static uint32_t load(Pixel p) { return fromX1R5G5B5(p); }
    static Pixel store(uint32_t argb) { return toX1R5G5B5(argb); }
};

// What the interpolators give one pixel.
struct Fragment {
    uint32_t z;     // D16
    double s, t;    // level-0 texel coordinates
    double lod;     // log2 texels per pixel, read only when the filters need it
    Color diffuse;  // unrounded, each channel in [0, 255] (interpolatedColor)
    bool hasSingle = false;
    SingleColor single{};  // the single-precision diffuse, when hasSingle
};

// The stage-0 output of a pixel with the single-precision diffuse: the MODULATE of the texel by
// it in single precision for colour or alpha (the draw's scales say which), the double-precision
// combiner for the rest.
inline Color combineWithSingle(const PixelState& ctx, const CombineInputs& in,
                               const SingleColor& d) {
    const uint32_t texel = in.texel;
    Color out;
    if (const float k = ctx.singleColorScale) {
        out.b = singleStored(singleModulate(texel & 0xffu, d.b, k));
        out.g = singleStored(singleModulate((texel >> 8) & 0xffu, d.g, k));
        out.r = singleStored(singleModulate((texel >> 16) & 0xffu, d.r, k));
        if (!ctx.singleAlphaScale) out.a = combineAlpha0(ctx.stage, in);
    } else {
        out = combineStage0(ctx.stage, in);
    }
    if (const float k = ctx.singleAlphaScale)
        out.a = singleStored(singleModulate(texel >> 24, d.a, k));
    return out;
}

// The alpha the alpha test reads: the stage's before its rounding (a single-precision alpha
// MODULATE is worked out again, unrounded: only under the alpha test).
inline double alphaBeforeRounding(const PixelState& ctx, const CombineInputs& in, const Fragment& f,
                                  const Color& stage) {
    if (f.hasSingle && ctx.singleAlphaScale)
        return singleModulate(in.texel >> 24, f.single.a, ctx.singleAlphaScale);
    return stage.a;
}

// (x, y) inside ctx.box; tie: how the stage's output rounds exact halves (Down on triangles, Up
// on lines and points).
template <class Target, Tie tie = Tie::Down>
inline void shadePixel(const PixelState& ctx, int x, int y, const Fragment& f) {
    uint16_t* zp = nullptr;
    if (ctx.depth) {
        zp = ctx.depth + y * ctx.depthPitch + x;
        if (!depthPasses(ctx.zFunc, f.z, *zp)) return;
    }
    CombineInputs in;
    in.diffuse = f.diffuse;
    in.tfactor = ctx.tfactor;
    if (ctx.tex.levels) in.texel = sampleTexture(ctx.tex, f.s, f.t, f.lod);
    const Color stage =
        f.hasSingle ? combineWithSingle(ctx, in, f.single) : combineStage0(ctx.stage, in);
    if (ctx.alphaTest &&
        !alphaPasses(ctx.alphaFunc, alphaBeforeRounding(ctx, in, f, stage), ctx.alphaRef))
        return;
    uint32_t color = packColor<tie>(stage);
    if (zp && ctx.zWrite) *zp = static_cast<uint16_t>(f.z);
    typename Target::Pixel* cp = Target::at(ctx, x, y);
    if (ctx.blend || ctx.writeMask != 0xffffffffu) {
        const uint32_t stored = Target::load(*cp);
        if (ctx.blend) color = blendPixel(ctx.blendOp, ctx.srcBlend, ctx.destBlend, color, stored);
        color = (color & ctx.writeMask) | (stored & ~ctx.writeMask);
    }
    *cp = Target::store(color);
}

// Calls fn.template operator()<Target>() for the context's target format: the one place the
// format is looked at, once per draw.
template <class Fn>
decltype(auto) withTarget(const PixelState& ctx, Fn&& fn) {
    switch (ctx.format) {
        case D3DFMT_R5G6B5: return fn.template operator()<Rgb565Target>();
        case D3DFMT_X1R5G5B5: return fn.template operator()<Xrgb1555Target>();
        default: return fn.template operator()<Argb32Target>();
    }
}

}  // namespace raster
