// combine.h: the texture stage 0 combiner: arguments, modifiers and operations, per pixel, and
// the once-per-triangle analysis that lets simple setups skip it.
// Needs: nothing beyond the rasterizer's types (raster.h). Implemented here (inline, called per
// pixel) and in combine.cpp.
//   [X] arguments DIFFUSE, CURRENT (= diffuse at stage 0), TEXTURE, TFACTOR; SPECULAR and TEMP
//       read as 0 (no specular, no temp register)
//   [X] no texture bound: a stage whose colour operation reads TEXTURE acts as DISABLE, colour
//       and alpha (measured on a real device: whatever the operation, the diffuse colour comes
//       out); an alpha operation that reads TEXTURE gives the diffuse alpha; operations that
//       do not read TEXTURE are unaffected (resolveStage, once per draw)
//   [X] modifiers COMPLEMENT (1 - x) then ALPHAREPLICATE (alpha into r, g, b)
//   [X] DISABLE on the colour: colour and alpha are the diffuse (the cascade stops at stage 0);
//       DISABLE on the alpha: alpha is the diffuse alpha
//   [X] SELECTARG1, SELECTARG2, MODULATE (round(a * b / 255)), MODULATE2X, MODULATE4X, ADD,
//       ADDSIGNED, ADDSIGNED2X, SUBTRACT, ADDSMOOTH, BLENDDIFFUSEALPHA, BLENDTEXTUREALPHA,
//       BLENDFACTORALPHA, BLENDCURRENTALPHA, BLENDTEXTUREALPHAPM, the four MODULATE*_ADD* ops;
//       each rounds once: the BLEND*ALPHA ops round(a * f + b * (255 - f)) / 255 on the sum, as
//       the frames of a real Direct3D 8 show (rounding each product was one unit high on about
//       a sixth of the pixels); the others have one product at most
//   [X] the three-argument operations, whose third argument is COLORARG0 / ALPHAARG0:
//       MULTIPLYADD arg0 + arg1 * arg2 (saturated), LERP arg0 * arg1 + (1 - arg0) * arg2
//       (rounded once on the sum, as the BLEND*ALPHA ops)
//   [X] DOTPRODUCT3: 4 * sum over r, g, b of (arg1 - 0.5)(arg2 - 0.5), saturated, in every
//       channel: as the colour operation it gives the alpha too, whatever the alpha operation
//       (the documented "replicate the sum to all channels, including alpha"); as the alpha
//       operation alone, the dot product of its two arguments' colours. In integers:
//       round(clamp(sum (2 x1 - 255)(2 x2 - 255), 0, 255^2) / 255). Not measured on frames.
//   [X] once per triangle (CombinePlan): nothing read from the texture and one diffuse for the
//       triangle: one constant colour; the colour is the texel itself (SELECTARG of TEXTURE,
//       or MODULATE of TEXTURE with a constant opaque white), the alpha the texel's or a
//       constant: a masked texel copy; no texture read and the colour is the diffuse itself:
//       plain Gouraud
//   [ ] PREMODULATE, BUMPENVMAP*: behave as SELECTARG1 (both work with stage 1, not drawn)
#pragma once

#include <algorithm>
#include <cstdint>

#include "raster.h"

namespace raster {

struct CombineInputs {
    uint32_t diffuse = 0xffffffffu;  // the interpolated vertex colour, 0xAARRGGBB
    uint32_t texel = 0xffffffffu;  // the sampled texel (never read without a texture: resolveStage)
    uint32_t tfactor = 0xffffffffu;  // D3DRS_TEXTUREFACTOR
};

inline uint32_t channel(uint32_t c, int shift) { return (c >> shift) & 0xffu; }

// round(a * b / 255) for a, b in [0, 255].
inline uint32_t mul255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

inline uint32_t combineArgument(uint32_t arg, const CombineInputs& in) {
    uint32_t v;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
        case D3DTA_CURRENT: v = in.diffuse; break;
        case D3DTA_TEXTURE: v = in.texel; break;
        case D3DTA_TFACTOR: v = in.tfactor; break;
        default: v = 0; break;  // SPECULAR, TEMP
    }
    if (arg & D3DTA_COMPLEMENT) v = ~v;
    if (arg & D3DTA_ALPHAREPLICATE) {
        const uint32_t a = v >> 24;
        v = (a << 24) | (a << 16) | (a << 8) | a;
    }
    return v;
}

// DOTPRODUCT3 of two colours: 4 * sum over r, g, b of (a/255 - 0.5)(b/255 - 0.5), saturated to
// [0, 1], as 0..255 rounded.
inline uint32_t dot3(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
        sum += (2 * static_cast<int>(channel(a, shift)) - 255) *
               (2 * static_cast<int>(channel(b, shift)) - 255);
    return (static_cast<uint32_t>(std::clamp(sum, 0, 255 * 255)) + 127) / 255;
}

// The operations that read a third argument (COLORARG0, ALPHAARG0).
inline bool readsArg0(uint32_t op) { return op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP; }

// One channel of an operation; x, y, z are the channel of arguments 1, 2 and 0, the full
// colours are given for the operations that read alphas.
inline uint32_t combineChannel(uint32_t op, uint32_t x, uint32_t y, uint32_t z, uint32_t arg1,
                               const CombineInputs& in, bool alphaChannel) {
    auto blend = [&](uint32_t f) { return (x * f + y * (255 - f) + 127) / 255; };  // rounded once
    const int sx = static_cast<int>(x), sy = static_cast<int>(y);
    switch (op) {
        case D3DTOP_MULTIPLYADD: return std::min<uint32_t>(255, z + mul255(x, y));
        case D3DTOP_LERP: return (z * x + (255 - z) * y + 127) / 255;
        case D3DTOP_SELECTARG2: return y;
        case D3DTOP_MODULATE: return mul255(x, y);
        case D3DTOP_MODULATE2X: return std::min<uint32_t>(255, (x * y * 2 + 127) / 255);
        case D3DTOP_MODULATE4X: return std::min<uint32_t>(255, (x * y * 4 + 127) / 255);
        case D3DTOP_ADD: return std::min<uint32_t>(255, x + y);
        case D3DTOP_ADDSIGNED: return static_cast<uint32_t>(std::clamp(sx + sy - 128, 0, 255));
        case D3DTOP_ADDSIGNED2X:
            return static_cast<uint32_t>(std::clamp(2 * (sx + sy - 128), 0, 255));
        case D3DTOP_SUBTRACT: return static_cast<uint32_t>(std::max(sx - sy, 0));
        case D3DTOP_ADDSMOOTH: return std::min<uint32_t>(255, x + mul255(y, 255 - x));
        case D3DTOP_BLENDDIFFUSEALPHA: return std::min<uint32_t>(255, blend(in.diffuse >> 24));
        case D3DTOP_BLENDTEXTUREALPHA: return std::min<uint32_t>(255, blend(in.texel >> 24));
        case D3DTOP_BLENDFACTORALPHA: return std::min<uint32_t>(255, blend(in.tfactor >> 24));
        case D3DTOP_BLENDCURRENTALPHA: return std::min<uint32_t>(255, blend(in.diffuse >> 24));
        case D3DTOP_BLENDTEXTUREALPHAPM:
            return std::min<uint32_t>(255, x + mul255(y, 255 - (in.texel >> 24)));
        case D3DTOP_MODULATEALPHA_ADDCOLOR:
            return alphaChannel ? x : std::min<uint32_t>(255, x + mul255(arg1 >> 24, y));
        case D3DTOP_MODULATECOLOR_ADDALPHA:
            return alphaChannel ? x : std::min<uint32_t>(255, mul255(x, y) + (arg1 >> 24));
        case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
            return alphaChannel ? x : std::min<uint32_t>(255, x + mul255(255 - (arg1 >> 24), y));
        case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
            return alphaChannel ? x : std::min<uint32_t>(255, mul255(255 - x, y) + (arg1 >> 24));
        default: return x;  // SELECTARG1 and the unsupported operations
    }
}

// The stage-0 output colour 0xAARRGGBB.
inline uint32_t combineStage0(const StageState& st, const CombineInputs& in) {
    if (st.colorOp == D3DTOP_DISABLE) return in.diffuse;
    const uint32_t c1 = combineArgument(st.colorArg1, in), c2 = combineArgument(st.colorArg2, in);
    if (st.colorOp == D3DTOP_DOTPRODUCT3) return dot3(c1, c2) * 0x01010101u;  // alpha too
    uint32_t out = 0;
    if (st.colorOp == D3DTOP_SELECTARG1) {
        out = c1 & 0x00ffffffu;
    } else if (st.colorOp == D3DTOP_SELECTARG2) {
        out = c2 & 0x00ffffffu;
    } else {
        const uint32_t c0 = readsArg0(st.colorOp) ? combineArgument(st.colorArg0, in) : 0;
        for (int shift = 0; shift < 24; shift += 8)
            out |= combineChannel(st.colorOp, channel(c1, shift), channel(c2, shift),
                                  channel(c0, shift), c1, in, false)
                   << shift;
    }
    uint32_t alpha;
    if (st.alphaOp == D3DTOP_DISABLE) {
        alpha = in.diffuse >> 24;
    } else {
        const uint32_t a1 = combineArgument(st.alphaArg1, in),
                       a2 = combineArgument(st.alphaArg2, in);
        const uint32_t a0 = readsArg0(st.alphaOp) ? combineArgument(st.alphaArg0, in) : 0;
        alpha = st.alphaOp == D3DTOP_DOTPRODUCT3
                    ? dot3(a1, a2)
                    : combineChannel(st.alphaOp, a1 >> 24, a2 >> 24, a0 >> 24, a1, in, true);
    }
    return out | (alpha << 24);
}

// The stage-0 output alpha before its rounding to 8 bits, for the alpha test: the operation
// of combineStage0 in real numbers, the diffuse alpha unrounded (diffuseAlpha, [0, 255]).
inline double stageAlpha(const StageState& st, const CombineInputs& in, double diffuseAlpha) {
    if (st.colorOp == D3DTOP_DISABLE) return diffuseAlpha;
    // The dot product is of whole colours, which are rounded: the alpha combineStage0 gives.
    if (st.colorOp == D3DTOP_DOTPRODUCT3 || st.alphaOp == D3DTOP_DOTPRODUCT3)
        return combineStage0(st, in) >> 24;
    if (st.alphaOp == D3DTOP_DISABLE) return diffuseAlpha;
    auto arg = [&](uint32_t a) {
        double v = 0;
        switch (a & D3DTA_SELECTMASK) {
            case D3DTA_DIFFUSE:
            case D3DTA_CURRENT: v = diffuseAlpha; break;
            case D3DTA_TEXTURE: v = in.texel >> 24; break;
            case D3DTA_TFACTOR: v = in.tfactor >> 24; break;
            default: break;
        }
        return (a & D3DTA_COMPLEMENT) ? 255.0 - v : v;  // ALPHAREPLICATE leaves an alpha as it is
    };
    const double x = arg(st.alphaArg1), y = arg(st.alphaArg2);
    auto blend = [&](double f) { return (x * f + y * (255.0 - f)) / 255.0; };
    switch (st.alphaOp) {
        case D3DTOP_MULTIPLYADD: return std::min(255.0, arg(st.alphaArg0) + x * y / 255.0);
        case D3DTOP_LERP: {
            const double z = arg(st.alphaArg0);
            return (z * x + (255.0 - z) * y) / 255.0;
        }
        case D3DTOP_SELECTARG2: return y;
        case D3DTOP_MODULATE: return x * y / 255.0;
        case D3DTOP_MODULATE2X: return std::min(255.0, 2.0 * x * y / 255.0);
        case D3DTOP_MODULATE4X: return std::min(255.0, 4.0 * x * y / 255.0);
        case D3DTOP_ADD: return std::min(255.0, x + y);
        case D3DTOP_ADDSIGNED: return std::clamp(x + y - 128.0, 0.0, 255.0);
        case D3DTOP_ADDSIGNED2X: return std::clamp(2.0 * (x + y - 128.0), 0.0, 255.0);
        case D3DTOP_SUBTRACT: return std::max(x - y, 0.0);
        case D3DTOP_ADDSMOOTH: return std::min(255.0, x + y * (255.0 - x) / 255.0);
        case D3DTOP_BLENDDIFFUSEALPHA:
        case D3DTOP_BLENDCURRENTALPHA: return blend(diffuseAlpha);
        case D3DTOP_BLENDTEXTUREALPHA: return blend(in.texel >> 24);
        case D3DTOP_BLENDFACTORALPHA: return blend(in.tfactor >> 24);
        case D3DTOP_BLENDTEXTUREALPHAPM:
            return std::min(255.0, x + y * (255.0 - (in.texel >> 24)) / 255.0);
        default:
            return x;  // SELECTARG1, the MODULATE*_ADD* ops (colour only) and the unsupported ones
    }
}

// Whether an operation reads its first or second argument (DISABLE reads neither, SELECTARGn
// only its own, every other operation both).
inline bool readsArg1(uint32_t op) { return op != D3DTOP_DISABLE && op != D3DTOP_SELECTARG2; }
inline bool readsArg2(uint32_t op) { return op != D3DTOP_DISABLE && op != D3DTOP_SELECTARG1; }

// Whether the operation reads the texture: an argument it reads (arg0 for MULTIPLYADD and
// LERP) selects TEXTURE (with any modifier), or it blends by the texture's alpha
// (BLENDTEXTUREALPHA, BLENDTEXTUREALPHAPM).
bool readsTexture(uint32_t op, uint32_t arg0, uint32_t arg1, uint32_t arg2);

// Stage 0 as drawn: with no texture bound, an operation that reads the texture is DISABLE
// (see the list above). With a texture the stage is returned unchanged.
StageState resolveStage(const StageState& stage, bool hasTexture);

// What a triangle's pixels need from the combiner, decided once per triangle.
enum class CombineKind {
    Constant,   // every pixel has the same colour: `value`
    TexelCopy,  // colour = (texel & andMask) | orMask
    Gouraud,    // colour and alpha = the interpolated diffuse, no texture read
    General,    // anything else: run combineStage0 per pixel
};

struct CombinePlan {
    CombineKind kind = CombineKind::General;
    uint32_t value = 0;
    uint32_t andMask = 0xffffffffu, orMask = 0;
};

// st: the stage after resolveStage. hasTexture: a texture is bound on stage 0; alphaOr:
// 0xFF000000 when its texels have no alpha.
// diffuseConstant: the whole triangle has the diffuse `diffuse`.
CombinePlan planCombine(const StageState& st, uint32_t tfactor, bool hasTexture, uint32_t alphaOr,
                        bool diffuseConstant, uint32_t diffuse);

}  // namespace raster
