// unpack.h: texels of any texel format read back as 8-bit ARGB (0xAARRGGBB).
// Needs: nothing beyond this library's layouts and DXT decoder. Implemented in unpack.cpp. Used by
// the device for the 32-bit copy it samples, and by D3DX to convert a file's own texels.
//
// EXPANSION
//   An n-bit channel v becomes 8 bits by replicating its top bits into the low ones (5-bit
//   (v << 3) | (v >> 2), 6-bit (v << 2) | (v >> 4), 4-bit v * 17, 3-bit (v << 5) | (v << 2) |
//   (v >> 1), 2-bit v * 85, 1-bit v * 255), which keeps 0 at 0 and the largest value at 255.
//   A channel the format lacks reads as 0 for red, green and blue and 255 for alpha (X bits
//   are ignored), so A8 reads as (0, 0, 0, A): an alpha-only texture adds no colour, as Direct3D
//   describes A8 ("8-bit alpha only") and as OpenGL's ALPHA textures read. Luminance is shown
//   as grey: L8 -> (L, L, L, 255), A8L8 -> (L, L, L, A).
//   DXT blocks decode as dxt_decode.h says.
#pragma once

#include <cstdint>

#include <d3d8.h>

namespace formats {

// v, `bits` wide (1..8), widened to 8 bits by replicating its top bits.
constexpr uint32_t expandBits(uint32_t v, int bits) {
    if (bits >= 8) return v >> (bits - 8);
    uint32_t out = 0;
    for (int shift = 8 - bits; shift > -bits; shift -= bits)
        out |= shift >= 0 ? v << shift : v >> -shift;
    return out & 0xFF;
}

// Whether unpack can read the format (every format describe() knows).
bool canUnpack(D3DFORMAT format);

// The ARGB value of one texel of a texel-by-texel format, from its little-endian value.
uint32_t unpackTexel(D3DFORMAT format, uint32_t value);

// Reads `count` texels of a texel-by-texel format from src into argb.
void unpackRow(D3DFORMAT format, const uint8_t* src, uint32_t count, uint32_t* argb);

// Decodes the texels [x0, x1) x [y0, y1) of a level `width` x `height` stored in `format` at
// `bits` (rows `pitch` bytes apart; for DXT, rows of blocks) into dst, where texel (x, y) goes to
// dst[y * dstPitch + x]. For DXT the rectangle is widened to whole blocks, and texels of a block
// beyond the level's edge are not written. The rectangle must lie inside the level.
void unpackRect(D3DFORMAT format, const uint8_t* bits, uint64_t pitch, uint32_t width,
                uint32_t height, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t* dst,
                uint64_t dstPitch);

}  // namespace formats
