// sample.h: texture sampling of stage 0: texel addressing, point and linear filters, mip levels.
// Needs: nothing beyond the rasterizer's types and safe conversions (numeric.h). Implemented
// here (inline, called per pixel) and in sample.cpp.
//   [X] texel coordinates s = u * width, t = v * height at level 0; texel i covers [i, i + 1),
//       its centre at i + 0.5 (normalised (i + 0.5) / width)
//   [X] point: texel (floor(s), floor(t)) of the level; s and t are resolved to 2^-24 texel
//       (kTexelBias) first, so a centre that lands exactly on a texel boundary in exact
//       arithmetic picks the texel right of (below) it in every path despite rounding
//   [X] WRAP: i mod size (u - floor(u): u = 1.0 lands on texel 0); MIRROR; CLAMP; BORDER
//       (BorderColor outside); MIRRORONCE; unknown modes wrap
//   [X] LINEAR: the four texels around (s - 0.5, t - 0.5), weights in 1/256 steps (rounded);
//       each row's blend is rounded to 8 bits, then the two rows are blended and rounded.
//       Measured: on a minified pattern a real Direct3D 8 rounds values that are 52.4997 and
//       67.4997 in exact arithmetic to 53 and 67, which no single rounding of the four-texel
//       sum gives and the two-stage blend does (42.75 -> 43 and 55.75 -> 56, then 52.75 -> 53;
//       64.25 -> 64 and 77.25 -> 77, then 67.25 -> 67); frame filter_linear_min matches
//       everywhere with it
//   [X] MIPFILTER NONE: level 0 only; POINT: the nearest level to LOD, floor(LOD + 0.5);
//       LINEAR: the two nearest levels blended by the fraction of LOD in 1/256 steps, each
//       level's sample rounded first, as the bilinear stages round (not measured);
//       MAXMIPLEVEL is the most detailed level used; LOD = log2 of the largest
//       texel-per-pixel derivative, the longer of d(s, t)/dx and d(s, t)/dy at the pixel,
//       plus MIPMAPLODBIAS (a float; ignored when not finite); MAGFILTER when that LOD <= 0,
//       MINFILTER otherwise
//   [X] X8R8G8B8 textures (hasAlpha false): texel alpha reads as 255
//   [X] huge or non-finite coordinates address a valid texel (clamped before conversion)
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8/raster/numeric.h"
#include "platform/d3d8/raster/raster.h"

namespace raster {

// A texel coordinate exactly on a texel boundary in exact arithmetic may come out a few ulps
// below it; resolving coordinates to 2^-24 texel (far below any visible difference, and above
// the error of every interpolation path here) makes all paths pick the same texel there.
inline constexpr double kTexelBias = 1.0 / (1 << 24);

struct TextureView {
    const TextureLevel* levels = nullptr;  // null: no texture (combine.h, resolveStage)
    int levelCount = 0;
    uint32_t alphaOr = 0;  // 0xFF000000 when the format has no alpha (X8R8G8B8), else 0
    uint32_t addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
    uint32_t border = 0;
    uint32_t magFilter = D3DTEXF_POINT, minFilter = D3DTEXF_POINT, mipFilter = D3DTEXF_NONE;
    int firstLevel = 0;     // MAXMIPLEVEL, clamped to the chain
    double lodBias = 0;     // MIPMAPLODBIAS (0 when not finite)
    bool needsLod = false;  // min and mag filters differ, or a mip filter is set
};

TextureView textureViewFor(const Texture* texture, const StageState& stage);

// Index i of a texel row or column of `size` texels under the address mode; -1 for BORDER
// outside the texture.
inline int64_t addressTexel(uint32_t mode, int64_t i, int64_t size) {
    switch (mode) {
        case D3DTADDRESS_CLAMP: return i < 0 ? 0 : (i >= size ? size - 1 : i);
        case D3DTADDRESS_BORDER: return (i < 0 || i >= size) ? -1 : i;
        case D3DTADDRESS_MIRROR: {
            int64_t m = i % (2 * size);
            if (m < 0) m += 2 * size;
            return m < size ? m : 2 * size - 1 - m;
        }
        case D3DTADDRESS_MIRRORONCE: {
            const int64_t m = i < 0 ? -i - 1 : i;
            return m >= size ? size - 1 : m;
        }
        default: {  // WRAP
            int64_t m = i % size;
            return m < 0 ? m + size : m;
        }
    }
}

inline uint32_t fetchTexel(const TextureView& tex, const TextureLevel& level, int64_t i,
                           int64_t j) {
    const int64_t x = addressTexel(tex.addressU, i, level.width);
    const int64_t y = addressTexel(tex.addressV, j, level.height);
    if (x < 0 || y < 0) return tex.border;
    return level.texels[static_cast<ptrdiff_t>(y) * level.pitch + static_cast<ptrdiff_t>(x)] |
           tex.alphaOr;
}

// Texel coordinates beyond this are clamped before conversion; the texture repeats long
// before, so the choice inside such a range is arbitrary but always a valid texel.
inline constexpr double kTexelLimit = 4.0e15;

inline uint32_t samplePoint(const TextureView& tex, const TextureLevel& level, double s, double t) {
    return fetchTexel(tex, level, floorClamped(s + kTexelBias, -kTexelLimit, kTexelLimit),
                      floorClamped(t + kTexelBias, -kTexelLimit, kTexelLimit));
}

uint32_t sampleLinear(const TextureView& tex, const TextureLevel& level, double s, double t);

// s, t in level-0 texels; lod = log2(texels per pixel), used only when tex.needsLod.
uint32_t sampleTexture(const TextureView& tex, double s, double t, double lod);

}  // namespace raster
