// target.h: the formats a colour buffer stores pixels in, and the conversions to and from
// 0xAARRGGBB that drawing, Clear and Present use.
// Needs: nothing beyond the rasterizer's types (raster.h: the D3DFMT_* values). Inline only.
//   [X] X8R8G8B8: 0xAARRGGBB as is; the alpha byte is kept but never shown
//   [X] R5G6B5 and X1R5G5B5: the top 5, 6, 5 (5, 5, 5) bits of each 8-bit channel, no
//       dithering (measured on a real Direct3D 8 on a 16-bit desktop: each pixel is the top
//       bits of the value an X8R8G8B8 target gets; DITHERENABLE starts FALSE and is not drawn)
//   [X] X1R5G5B5 keeps the top bit of alpha in its X bit, as X8R8G8B8 keeps the alpha byte
//   [X] a stored 16-bit pixel reads back as 8 bits a channel by replicating its top bits into
//       the low ones (0x1F -> 0xFF, 0x10 -> 0x84), the documented expansion; alpha reads 255
//       (R5G6B5) or 0 / 255 from the X bit (X1R5G5B5)
#pragma once

#include <cstdint>

#include "platform/d3d8/raster/raster.h"

namespace raster {

inline uint16_t toR5G6B5(uint32_t argb) {
    return static_cast<uint16_t>((argb >> 8 & 0xF800u) | (argb >> 5 & 0x07E0u) |
                                 (argb >> 3 & 0x001Fu));
}

inline uint32_t fromR5G6B5(uint16_t p) {
    const uint32_t r = p >> 11 & 0x1F, g = p >> 5 & 0x3F, b = p & 0x1F;
    return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

inline uint16_t toX1R5G5B5(uint32_t argb) {
    return static_cast<uint16_t>((argb >> 16 & 0x8000u) | (argb >> 9 & 0x7C00u) |
                                 (argb >> 6 & 0x03E0u) | (argb >> 3 & 0x001Fu));
}

inline uint32_t fromX1R5G5B5(uint16_t p) {
    const uint32_t r = p >> 10 & 0x1F, g = p >> 5 & 0x1F, b = p & 0x1F;
    return (p & 0x8000u ? 0xFF000000u : 0u) | (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 |
           (b << 3 | b >> 2);
}

inline bool is16Bit(D3DFORMAT f) { return f == D3DFMT_R5G6B5 || f == D3DFMT_X1R5G5B5; }

inline uint16_t to16Bit(D3DFORMAT f, uint32_t argb) {
    return f == D3DFMT_R5G6B5 ? toR5G6B5(argb) : toX1R5G5B5(argb);
}

inline uint32_t from16Bit(D3DFORMAT f, uint16_t p) {
    return f == D3DFMT_R5G6B5 ? fromR5G6B5(p) : fromX1R5G5B5(p);
}

}  // namespace raster
