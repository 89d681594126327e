// dxt_encode.h: 4 x 4 blocks of 8-bit ARGB texels compressed to DXT1 .. DXT5.
// Needs: the decoder's palettes (dxt_decode.h), which it chooses indices from. Implemented in
// dxt_encode.cpp. Used by D3DX when a texture in a DXT format is filled from other texels.
//
// WHAT IT DOES
//   Colour: the endpoints come from the block's colours: with one or two distinct colours,
//   those colours themselves (rounded to R5G6B5); otherwise the candidates are the extremes of
//   the colours along their principal axis, the corners of their bounding box, and a least-
//   squares refit of the better of those, and the candidate with the smallest squared error
//   wins. Each texel then takes the nearest colour of the decoded palette (dxt_decode.h), so
//   what is chosen is what the decoder shows. A block of one or two colours that R5G6B5 holds
//   (and alphas the format holds) decodes to exactly its texels.
//   DXT1: when any texel has alpha below 128 the block uses the three-colour mode, those texels
//   index 3 (transparent black) and the others choose among the three colours; otherwise the
//   four-colour mode (c0 > c1; a block of one colour stores c0 == c1 and uses index 0 only).
//   DXT2/DXT3: each alpha rounded to 4 bits, round(a * 15 / 255).
//   DXT4/DXT5: the better of the two alpha modes: a0 = the largest, a1 = the smallest alpha with
//   six values between, or a0 <= a1 spanning the alphas other than 0 and 255 with 0 and 255
//   exact; each texel takes the nearest of the eight values.
//
// IT DOES NOT
//   premultiply: DXT2 and DXT4 store the colours given (D3DX premultiplies before it encodes);
//   weigh channels perceptually; search exhaustively.
#pragma once

#include <cstdint>

#include <d3d8.h>

namespace formats {

// Encodes 16 ARGB texels (row by row) as one block of `format` (DXT1 .. DXT5): 8 bytes for DXT1,
// 16 for the others.
void encodeBlock(D3DFORMAT format, const uint32_t texels[16], uint8_t* block);

}  // namespace formats
