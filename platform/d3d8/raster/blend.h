// blend.h: alpha test and alpha blending of a shaded pixel with the colour buffer.
// Needs: raster.h, depth.h (the comparison functions), combine.h (mul255).
//   [X] alpha test: the pixel survives when func(alpha, ALPHAREF & 0xFF) holds
//   [X] blend: result = src * SRCBLEND + dst * DESTBLEND per channel, clamped to 255 (blend op
//       ADD), each product rounded on its own: measured along an alpha ramp of a real
//       Direct3D 8, where rounding the sum once is off by one on about a third of the pixels
//   [X] ZERO, ONE, SRCCOLOR, INVSRCCOLOR, SRCALPHA, INVSRCALPHA, DESTALPHA, INVDESTALPHA,
//       DESTCOLOR, INVDESTCOLOR, SRCALPHASAT, BOTHSRCALPHA, BOTHINVSRCALPHA
//   [X] the colour buffer is X8R8G8B8: its alpha reads as 255 (DESTALPHA = 1)
#pragma once

#include <algorithm>
#include <cstdint>

#include "combine.h"
#include "depth.h"
#include "raster.h"

namespace raster {

inline bool alphaPasses(uint32_t func, uint32_t alpha, uint32_t ref) { return depthPasses(func, alpha, ref & 0xffu); }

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

inline uint32_t blendPixel(uint32_t srcMode, uint32_t dstMode, uint32_t src, uint32_t dstStored) {
    const uint32_t dst = dstStored | 0xff000000u;  // X8R8G8B8: no destination alpha
    if (srcMode == D3DBLEND_BOTHSRCALPHA) {
        srcMode = D3DBLEND_SRCALPHA;
        dstMode = D3DBLEND_INVSRCALPHA;
    } else if (srcMode == D3DBLEND_BOTHINVSRCALPHA) {
        srcMode = D3DBLEND_INVSRCALPHA;
        dstMode = D3DBLEND_SRCALPHA;
    }
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = mul255(channel(src, shift), blendFactor(srcMode, src, dst, shift)) +
                           mul255(channel(dst, shift), blendFactor(dstMode, src, dst, shift));
        out |= std::min<uint32_t>(v, 255) << shift;
    }
    return out;
}

}  // namespace raster
