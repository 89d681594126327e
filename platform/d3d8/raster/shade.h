// shade.h: the general per-pixel path: depth test, texture sample, combiner, alpha test, depth
// write, blending, colour write, for any state. The general span function, lines and points
// all end here; the specialised span functions must give the same pixels.
// Needs: draw_context.h, depth.h, sample.h, combine.h, blend.h.
//   [X] the logical order (alpha test before the depth write); a pixel failing the depth test
//       is not shaded at all, which cannot change the result
//   [X] interpolated colours rounded to the nearest integer and clamped to [0, 255]
#pragma once

#include <cmath>
#include <cstdint>

#include "blend.h"
#include "combine.h"
#include "depth.h"
#include "draw_context.h"
#include "sample.h"

namespace raster {

// round(v) clamped to [0, 255]; NaN gives 0.
inline uint32_t colorChannel(double v) {
    const double r = v + 0.5;
    if (!(r >= 0.0)) return 0;
    if (r >= 255.0) return 255;
    return static_cast<uint32_t>(r);
}

inline uint32_t packColor(double r, double g, double b, double a) {
    return (colorChannel(a) << 24) | (colorChannel(r) << 16) | (colorChannel(g) << 8) | colorChannel(b);
}

// (x, y) inside ctx.box. s, t: level-0 texel coordinates; lod: log2 texels per pixel.
inline void shadePixel(const DrawContext& ctx, int x, int y, uint32_t z, double s, double t,
                       uint32_t diffuse, double lod) {
    uint16_t* zp = nullptr;
    if (ctx.depth) {
        zp = ctx.depth + y * ctx.depthPitch + x;
        if (!depthPasses(ctx.zFunc, z, *zp)) return;
    }
    CombineInputs in;
    in.diffuse = diffuse;
    in.tfactor = ctx.tfactor;
    if (ctx.tex.levels) in.texel = sampleTexture(ctx.tex, s, t, lod);
    uint32_t color = combineStage0(ctx.stage, in);
    if (ctx.alphaTest && !alphaPasses(ctx.alphaFunc, color >> 24, ctx.alphaRef)) return;
    if (zp && ctx.zWrite) *zp = static_cast<uint16_t>(z);
    uint32_t* cp = ctx.color + y * ctx.colorPitch + x;
    if (ctx.blend) color = blendPixel(ctx.srcBlend, ctx.destBlend, color, *cp);
    *cp = color;
}

}  // namespace raster
