// blend.h: alpha test and alpha blending of a shaded pixel with the colour buffer.
// Needs: the depth test's comparison functions (depth.h), which the alpha test shares, and the
// combiner's channel helper (combine.h).
//   [X] alpha test: the pixel survives when func(alpha, ALPHAREF & 0xFF) holds, alpha taken
//       before its rounding to 8 bits (measured: an interpolated alpha of 128.4 passes GREATER
//       0x80 on a real Direct3D 8, where its rounding, 128, would not)
//   [X] blend: src * SRCBLEND and dst * DESTBLEND per channel, each product rounded on its
//       own (measured along an alpha ramp of a real Direct3D 8, where rounding their sum once
//       is off by one on about a third of the pixels), combined by BLENDOP: ADD (clamped to
//       255), SUBTRACT (src - dst) and REVSUBTRACT (dst - src) (clamped to 0), MIN and MAX of
//       src and dst (the factors are not used)
//   [X] ZERO, ONE, SRCCOLOR, INVSRCCOLOR, SRCALPHA, INVSRCALPHA, DESTALPHA, INVDESTALPHA,
//       DESTCOLOR, INVDESTCOLOR, SRCALPHASAT, BOTHSRCALPHA, BOTHINVSRCALPHA
//   [X] the colour buffer has no alpha (X8R8G8B8, R5G6B5, X1R5G5B5): DESTALPHA reads 1
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/d3d8/raster/combine.h"
#include "platform/d3d8/raster/depth.h"
#include "platform/d3d8/raster/raster.h"

namespace raster {

// alpha in [0, 255], not rounded. Within 1e-9 of an integer it is taken as that integer: the
// interpolation's own rounding error (near 1e-12) must not turn an alpha of exactly 128 into
// 127.9999... and fail GREATEREQUAL 0x80.
inline bool alphaPasses(uint32_t func, double alpha, uint32_t ref) {
    const double nearest = std::nearbyint(alpha);
    if (std::fabs(alpha - nearest) < 1e-9) alpha = nearest;
    const double r = ref & 0xffu;
    switch (func) {
        case D3DCMP_NEVER: return false;
        case D3DCMP_LESS: return alpha < r;
        case D3DCMP_EQUAL: return alpha == r;
        case D3DCMP_LESSEQUAL: return alpha <= r;
        case D3DCMP_GREATER: return alpha > r;
        case D3DCMP_NOTEQUAL: return alpha != r;
        case D3DCMP_GREATEREQUAL: return alpha >= r;
        default: return true;
    }
}

// round(a * b / 255) for a, b in [0, 255]: one blend product.
inline uint32_t mul255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

// The factor for one channel (shift 0, 8, 16: colour; 24: alpha), 0..255.
inline uint32_t blendFactor(uint32_t mode, uint32_t src, uint32_t dst, int shift) {
    const uint32_t sa = src >> 24, da = dst >> 24;
    switch (mode) {
        case D3DBLEND_ZERO: return 0;
        case D3DBLEND_ONE: return 255;
        case D3DBLEND_SRCCOLOR: return channel(src, shift);
        case D3DBLEND_INVSRCCOLOR: return 255 - channel(src, shift);
        case D3DBLEND_SRCALPHA: return sa;
        case D3DBLEND_INVSRCALPHA: return 255 - sa;
        case D3DBLEND_DESTALPHA: return da;
        case D3DBLEND_INVDESTALPHA: return 255 - da;
        case D3DBLEND_DESTCOLOR: return channel(dst, shift);
        case D3DBLEND_INVDESTCOLOR: return 255 - channel(dst, shift);
        case D3DBLEND_SRCALPHASAT: return shift == 24 ? 255 : std::min(sa, 255 - da);
        default: return 255;
    }
}

// One channel of src and dst, each already multiplied by its factor (or, for MIN and MAX, not).
inline uint32_t blendChannel(uint32_t op, uint32_t s, uint32_t d) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return s > d ? s - d : 0;
        case D3DBLENDOP_REVSUBTRACT: return d > s ? d - s : 0;
        case D3DBLENDOP_MIN: return std::min(s, d);
        case D3DBLENDOP_MAX: return std::max(s, d);
        default: return std::min<uint32_t>(s + d, 255);  // ADD
    }
}

inline uint32_t blendPixel(uint32_t op, uint32_t srcMode, uint32_t dstMode, uint32_t src,
                           uint32_t dstStored) {
    const uint32_t dst = dstStored | 0xff000000u;  // no destination alpha
    if (srcMode == D3DBLEND_BOTHSRCALPHA) {
        srcMode = D3DBLEND_SRCALPHA;
        dstMode = D3DBLEND_INVSRCALPHA;
    } else if (srcMode == D3DBLEND_BOTHINVSRCALPHA) {
        srcMode = D3DBLEND_INVSRCALPHA;
        dstMode = D3DBLEND_SRCALPHA;
    }
    const bool factors = op != D3DBLENDOP_MIN && op != D3DBLENDOP_MAX;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t s = channel(src, shift), d = channel(dst, shift);
        if (factors) {
            s = mul255(s, blendFactor(srcMode, src, dst, shift));
            d = mul255(d, blendFactor(dstMode, src, dst, shift));
        }
        out |= blendChannel(op, s, d) << shift;
    }
    return out;
}

}  // namespace raster
