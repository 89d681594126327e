// combine.h: the texture stage 0 combiner: arguments, modifiers and operations, per pixel, and
// the once-per-triangle analysis that lets simple setups skip it.
// Needs: nothing beyond the rasterizer's types (raster.h). Implemented here (inline, called per
// pixel) and in combine.cpp.
//   [X] arguments DIFFUSE, CURRENT (= diffuse at stage 0), TEXTURE, TFACTOR; SPECULAR and TEMP
//       read as 0 (no specular, no temp register)
//   [X] the diffuse (and CURRENT) as interpolated, with its fraction: the operations and the
//       modifiers work on real numbers and the stage rounds once, at its output (measured: a
//       texel MODULATEd by a Gouraud diffuse is round(texel * diffuse / 255) with the diffuse
//       unrounded, where rounding the diffuse first was one unit off on a tenth of the pixels);
//       the texel and TFACTOR are whole numbers
//   [X] the output rounded to the nearest integer and clamped to [0, 255], exact halves down on
//       triangles and up on lines and points (Tie: as measured); the alpha test reads the
//       output alpha before that rounding (blend.h); a texel MODULATEd by the diffuse of a
//       triangle is worked out in single precision instead (single_precision.h, general_pixel.h)
//   [X] no texture bound: a stage whose colour operation reads TEXTURE acts as DISABLE, colour
//       and alpha (measured on a real device: whatever the operation, the diffuse colour comes
//       out); an alpha operation that reads TEXTURE gives the diffuse alpha; operations that
//       do not read TEXTURE are unaffected (resolveStage, once per draw)
//   [X] modifiers COMPLEMENT (255 - x) then ALPHAREPLICATE (alpha into r, g, b)
//   [X] DISABLE on the colour: colour and alpha are the diffuse (the cascade stops at stage 0);
//       DISABLE on the alpha: alpha is the diffuse alpha
//   [X] SELECTARG1, SELECTARG2, MODULATE (a * b / 255), MODULATE2X, MODULATE4X, ADD,
//       ADDSIGNED, ADDSIGNED2X, SUBTRACT, ADDSMOOTH, BLENDDIFFUSEALPHA, BLENDTEXTUREALPHA,
//       BLENDFACTORALPHA, BLENDCURRENTALPHA, BLENDTEXTUREALPHAPM, the four MODULATE*_ADD* ops;
//       the BLEND*ALPHA ops (a * f + b * (255 - f)) / 255, rounded once on the sum as every
//       operation is, as the frames of a real Direct3D 8 show (rounding each product was one
//       unit high on about a sixth of the pixels)
//   [X] the three-argument operations, whose third argument is COLORARG0 / ALPHAARG0:
//       MULTIPLYADD arg0 + arg1 * arg2 (saturated), LERP arg0 * arg1 + (1 - arg0) * arg2
//   [X] DOTPRODUCT3: 4 * sum over r, g, b of (arg1 - 0.5)(arg2 - 0.5), saturated, in every
//       channel: as the colour operation it gives the alpha too, whatever the alpha operation
//       (the documented "replicate the sum to all channels, including alpha"); as the alpha
//       operation alone, the dot product of its two arguments' colours. In 0..255 units:
//       clamp(sum (2 x1 - 255)(2 x2 - 255), 0, 255^2) / 255. Not measured on frames.
//   [X] once per triangle (CombinePlan): nothing read from the texture and one diffuse for the
//       triangle: one constant colour; the colour is the texel itself (SELECTARG of TEXTURE,
//       or MODULATE of TEXTURE with a constant opaque white), the alpha the texel's or a
//       constant: a masked texel copy; no texture read and the colour is the diffuse itself:
//       plain Gouraud
//   [ ] PREMODULATE, BUMPENVMAP*: behave as SELECTARG1 (both work with stage 1, not drawn)
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/d3d8/raster/raster.h"

namespace raster {

// A colour with the fraction its interpolation gives, each channel in [0, 255]. Named fields,
// not an array: the per-pixel code keeps them in registers (an array of them went through the
// stack, its halves stored and reloaded at different widths).
struct Color {
    double b, g, r, a;
};

inline uint32_t channel(uint32_t c, int shift) { return (c >> shift) & 0xffu; }

inline Color colorOf(uint32_t argb) {
    return {static_cast<double>(argb & 0xffu), static_cast<double>((argb >> 8) & 0xffu),
            static_cast<double>((argb >> 16) & 0xffu), static_cast<double>(argb >> 24)};
}

// v clamped to [0, 255]; NaN gives 0 (max(0, NaN) is 0: two instructions, no branch).
inline double clampChannel(double v) { return std::min(std::max(0.0, v), 255.0); }

// An interpolated colour as the stage reads it: every channel clamped to [0, 255].
inline Color interpolatedColor(double r, double g, double b, double a) {
    return {clampChannel(b), clampChannel(g), clampChannel(r), clampChannel(a)};
}

// Which way a value exactly halfway between two integers goes. Measured on the reference
// frames: across a triangle it goes down (the column through the middle of a symmetric alpha
// ramp from 0 to 255, alpha exactly 127.5 on every row, reads 127), along a line up (the
// wireframe quad's edges, at the pixels where a channel is exactly x.5). Values not exactly
// halfway round to the nearest integer either way, but for those less than 2^-32 above a half
// on a triangle, which go down too: the Gouraud span's 32.32 fixed point rounds so
// (span.cpp), and every path rounds alike. An exact half that the stage's arithmetic makes
// follows the same rule, but for a texel MODULATEd by a Gouraud diffuse: the reference takes
// those halves either way within one triangle (texel 255 times a diffuse of exactly 127.5 reads
// 128 on one triangle of op_modulate_gouraud and 127 on another), as the rounding of its own
// single-precision arithmetic goes, which single_precision.h repeats.
enum class Tie { Down, Up };

// round(v) clamped to [0, 255], a value exactly halfway going as `tie` says; NaN gives 0. The
// integer part of v + 0.5 (less 2^-32 for Tie::Down), clamped first: no branch.
template <Tie tie = Tie::Down>
inline uint32_t colorChannel(double v) {
    constexpr double kHalf = tie == Tie::Down ? 0.5 - 1.0 / 4294967296.0 : 0.5;
    return static_cast<uint32_t>(clampChannel(v + kHalf));
}

// A colour rounded to 0xAARRGGBB: a triangle's (ties down), or a line's or point's (Tie::Up).
template <Tie tie = Tie::Down>
inline uint32_t packColor(double r, double g, double b, double a) {
    return (colorChannel<tie>(a) << 24) | (colorChannel<tie>(r) << 16) |
           (colorChannel<tie>(g) << 8) | colorChannel<tie>(b);
}
template <Tie tie = Tie::Down>
inline uint32_t packColor(const Color& c) {
    return packColor<tie>(c.r, c.g, c.b, c.a);
}

struct CombineInputs {
    Color diffuse{255, 255, 255, 255};  // the interpolated vertex colour, unrounded
    uint32_t texel = 0xffffffffu;  // the sampled texel (never read without a texture: resolveStage)
    uint32_t tfactor = 0xffffffffu;  // D3DRS_TEXTUREFACTOR
};

inline Color combineArgument(uint32_t arg, const CombineInputs& in) {
    Color c;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
        case D3DTA_CURRENT: c = in.diffuse; break;
        case D3DTA_TEXTURE: c = colorOf(in.texel); break;
        case D3DTA_TFACTOR: c = colorOf(in.tfactor); break;
        default: c = Color{0, 0, 0, 0}; break;  // SPECULAR, TEMP
    }
    if (arg & D3DTA_COMPLEMENT) c = Color{255.0 - c.b, 255.0 - c.g, 255.0 - c.r, 255.0 - c.a};
    if (arg & D3DTA_ALPHAREPLICATE) c.b = c.g = c.r = c.a;
    return c;
}

// DOTPRODUCT3 of two colours: 4 * sum over r, g, b of (a/255 - 0.5)(b/255 - 0.5), saturated to
// [0, 1], in 0..255 units.
inline double dot3(const Color& a, const Color& b) {
    const double sum = (2.0 * a.b - 255.0) * (2.0 * b.b - 255.0) +
                       (2.0 * a.g - 255.0) * (2.0 * b.g - 255.0) +
                       (2.0 * a.r - 255.0) * (2.0 * b.r - 255.0);
    return std::clamp(sum, 0.0, 255.0 * 255.0) / 255.0;
}

// The operations that read a third argument (COLORARG0, ALPHAARG0).
inline bool readsArg0(uint32_t op) { return op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP; }

// One channel of an operation, unrounded; x, y, z are the channel of arguments 1, 2 and 0, a1
// the alpha of argument 1, f the alpha the BLEND*ALPHA ops blend by (blendAlpha).
inline double combineChannel(uint32_t op, double x, double y, double z, double a1, double f,
                             const CombineInputs& in, bool alphaChannel) {
    constexpr double k = 1.0 / 255.0;
    switch (op) {
        case D3DTOP_MULTIPLYADD: return std::min(255.0, z + x * y * k);
        case D3DTOP_LERP: return (z * x + (255.0 - z) * y) * k;
        case D3DTOP_SELECTARG2: return y;
        case D3DTOP_MODULATE: return x * y * k;
        case D3DTOP_MODULATE2X: return std::min(255.0, 2.0 * x * y * k);
        case D3DTOP_MODULATE4X: return std::min(255.0, 4.0 * x * y * k);
        case D3DTOP_ADD: return std::min(255.0, x + y);
        case D3DTOP_ADDSIGNED: return std::clamp(x + y - 128.0, 0.0, 255.0);
        case D3DTOP_ADDSIGNED2X: return std::clamp(2.0 * (x + y - 128.0), 0.0, 255.0);
        case D3DTOP_SUBTRACT: return std::max(x - y, 0.0);
        case D3DTOP_ADDSMOOTH: return std::min(255.0, x + y * (255.0 - x) * k);
        case D3DTOP_BLENDDIFFUSEALPHA:
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_BLENDFACTORALPHA:
        case D3DTOP_BLENDCURRENTALPHA: return (x * f + y * (255.0 - f)) * k;
        case D3DTOP_BLENDTEXTUREALPHAPM:
            return std::min(255.0, x + y * (255.0 - static_cast<double>(in.texel >> 24)) * k);
        case D3DTOP_MODULATEALPHA_ADDCOLOR:
            return alphaChannel ? x : std::min(255.0, x + a1 * y * k);
        case D3DTOP_MODULATECOLOR_ADDALPHA:
            return alphaChannel ? x : std::min(255.0, x * y * k + a1);
        case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
            return alphaChannel ? x : std::min(255.0, x + (255.0 - a1) * y * k);
        case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
            return alphaChannel ? x : std::min(255.0, (255.0 - x) * y * k + a1);
        default: return x;  // SELECTARG1 and the unsupported operations
    }
}

// The alpha the BLEND*ALPHA operations blend their two arguments by (0 for the others).
inline double blendAlpha(uint32_t op, const CombineInputs& in) {
    switch (op) {
        case D3DTOP_BLENDDIFFUSEALPHA:
        case D3DTOP_BLENDCURRENTALPHA: return in.diffuse.a;
        case D3DTOP_BLENDTEXTUREALPHA: return static_cast<double>(in.texel >> 24);
        case D3DTOP_BLENDFACTORALPHA: return static_cast<double>(in.tfactor >> 24);
        default: return 0.0;
    }
}

// The stage-0 output alpha before its rounding, for a colour operation other than DISABLE and
// DOTPRODUCT3 (which set the alpha themselves).
inline double combineAlpha0(const StageState& st, const CombineInputs& in) {
    if (st.alphaOp == D3DTOP_DISABLE) return in.diffuse.a;
    const Color a1 = combineArgument(st.alphaArg1, in), a2 = combineArgument(st.alphaArg2, in);
    if (st.alphaOp == D3DTOP_DOTPRODUCT3) return dot3(a1, a2);
    const double a0 = readsArg0(st.alphaOp) ? combineArgument(st.alphaArg0, in).a : 0.0;
    return combineChannel(st.alphaOp, a1.a, a2.a, a0, a1.a, blendAlpha(st.alphaOp, in), in, true);
}

// The stage-0 output before its rounding (packColor rounds it; the alpha test reads its alpha
// as it is).
inline Color combineStage0(const StageState& st, const CombineInputs& in) {
    if (st.colorOp == D3DTOP_DISABLE) return in.diffuse;
    const Color c1 = combineArgument(st.colorArg1, in), c2 = combineArgument(st.colorArg2, in);
    Color out;
    if (st.colorOp == D3DTOP_DOTPRODUCT3) {  // alpha too
        const double d = dot3(c1, c2);
        return Color{d, d, d, d};
    }
    if (st.colorOp == D3DTOP_SELECTARG1) {
        out = c1;
    } else if (st.colorOp == D3DTOP_SELECTARG2) {
        out = c2;
    } else {
        const Color c0 =
            readsArg0(st.colorOp) ? combineArgument(st.colorArg0, in) : Color{0, 0, 0, 0};
        const double f = blendAlpha(st.colorOp, in);
        const uint32_t op = st.colorOp;
        out.b = combineChannel(op, c1.b, c2.b, c0.b, c1.a, f, in, false);
        out.g = combineChannel(op, c1.g, c2.g, c0.g, c1.a, f, in, false);
        out.r = combineChannel(op, c1.r, c2.r, c0.r, c1.a, f, in, false);
    }
    out.a = combineAlpha0(st, in);
    return out;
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
