// pixel_format.h: RGBA texels written into a locked texture row in a Direct3D texel format.
// Needs: d3d8.h (D3DFORMAT). Used by texture_loader to fill each level it locks.
//
// FORMATS (the bytes of a texel are the little-endian value of the format's bit layout)
//   A8R8G8B8 X8R8G8B8 R8G8B8 R5G6B5 X1R5G5B5 A1R5G5B5 A4R4G4B4 X4R4G4B4 R3G3B2 A8 A8R3G3B2
//   L8 A8L8 A4L4                                                              YES
//   P8 A8P8 (palettes), depth and stencil formats, vertex and index data     ---
//
// CONVERSION
//   An 8-bit channel becomes n bits as round(v * (2^n - 1) / 255) (nearest, no dither); X
//   bits are written as ones; A1 is set from alpha 128 up; luminance is
//   (77 R + 150 G + 29 B + 128) / 256, which keeps white 255 and black 0.
#pragma once

#include <cstdint>

#include "d3d8.h"

namespace d3dx8 {

// Bytes per texel of a format writeRow handles, 0 for any other format.
uint32_t bytesPerTexel(D3DFORMAT format);

// Whether the format stores alpha (A8R8G8B8, A1R5G5B5, A4R4G4B4, A8, A8R3G3B2, A8L8, A4L4).
bool formatHasAlpha(D3DFORMAT format);

// Writes `count` RGBA texels (4 bytes each) as `format` to dst (count * bytesPerTexel bytes).
// The format must be one bytesPerTexel knows.
void writeRow(D3DFORMAT format, const uint8_t* rgba, uint32_t count, uint8_t* dst);

}  // namespace d3dx8
