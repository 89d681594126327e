// dxt_decode.h: the documented decode of DXT1 .. DXT5 blocks to 8-bit ARGB, rounding fixed here.
// Needs: nothing beyond the Direct3D 8 format codes. Implemented in dxt_decode.cpp. Used by unpack
// (device sampling copies, D3DX conversions) and by dxt_encode, which builds the same palettes to
// choose its indices.
//
// BLOCKS (every value little-endian; texel i of a block is row i / 4, column i % 4, row 0 on top)
//   colour block, 8 bytes: c0 (R5G6B5), c1 (R5G6B5), 32 bits of 2-bit indices, texel i at bit 2i
//   DXT1      the colour block
//   DXT2/3    64 bits of explicit 4-bit alpha (texel i at bit 4i), then the colour block
//   DXT4/5    a0, a1 (bytes), 48 bits of 3-bit alpha indices (texel i at bit 3i), then the
//             colour block
//
// DECODE
//   c0 and c1 are expanded to 8 bits per channel by replicating their top bits (5-bit v ->
//   (v << 3) | (v >> 2), 6-bit v -> (v << 2) | (v >> 4)), then per channel:
//     c0 > c1 as 16-bit integers, and always in DXT2..DXT5: c0, c1, (2 c0 + c1) / 3, (c0 + 2 c1) / 3
//     otherwise (DXT1 only): c0, c1, (c0 + c1) / 2, and index 3 transparent black 0x00000000
//   DXT1 colours are opaque (alpha 255) except that index 3. DXT2/3 alpha: the 4-bit value
//   v * 17. DXT4/5 alpha, from a0 and a1:
//     a0 > a1: a0, a1, (6 a0 + a1) / 7, (5 a0 + 2 a1) / 7, ... (a0 + 6 a1) / 7
//     else:    a0, a1, (4 a0 + a1) / 5, (3 a0 + 2 a1) / 5, (2 a0 + 3 a1) / 5, (a0 + 4 a1) / 5, 0, 255
//   DXT2 and DXT4 hold colours premultiplied by alpha; they decode as stored (nothing divides).
//
// ROUNDING
//   Every interpolated value is the exact fraction of the 8-bit (expanded) endpoints rounded to
//   the nearest integer. Thirds, fifths and sevenths never tie; halves round up:
//     (2a + b + 1) / 3    (a + b + 1) / 2    (6a + b + 3) / 7    (4a + b + 2) / 5   (integer division)
#pragma once

#include <cstdint>

#include <d3d8.h>

namespace formats {

// The exactly rounded interpolations above: (wa * a + wb * b) / (wa + wb) to nearest, halves up.
constexpr uint32_t mixRounded(uint32_t a, uint32_t wa, uint32_t b, uint32_t wb) {
    return (wa * a + wb * b + (wa + wb) / 2) / (wa + wb);
}

// R5G6B5 to 0xFFRRGGBB by replicating each channel's top bits.
uint32_t expand565(uint16_t c);

// The four colours of a colour block with endpoints c0, c1. fourColours: the mode of DXT2..DXT5,
// or of DXT1 with c0 > c1; otherwise entry 3 is 0x00000000.
void colorPalette(uint16_t c0, uint16_t c1, bool fourColours, uint32_t palette[4]);

// The eight alpha values of a DXT4/5 alpha block with endpoints a0, a1.
void alphaPalette(uint8_t a0, uint8_t a1, uint8_t palette[8]);

// Decodes one block of `format` (DXT1 .. DXT5) into 16 ARGB texels, row by row.
void decodeBlock(D3DFORMAT format, const uint8_t* block, uint32_t texels[16]);

}  // namespace formats
