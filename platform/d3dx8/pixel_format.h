// pixel_format.h: RGBA texels written into a locked texture level in a Direct3D texel format.
// Needs: the shared format library (layouts, rounding, the DXT encoder). Used by texture_loader to
// fill each level it locks.
//
// FORMATS (the bytes of a texel are the little-endian value of the format's bit layout)
//   A8R8G8B8 X8R8G8B8 R8G8B8 R5G6B5 X1R5G5B5 A1R5G5B5 A4R4G4B4 X4R4G4B4 R3G3B2 A8 A8R3G3B2
//   L8 A8L8 A4L4                                          YES, row by row (writeRow)
//   DXT1 DXT2 DXT3 DXT4 DXT5                              YES, row of blocks by row (writeBlockRow)
//   P8 A8P8 (palettes), depth and stencil formats, vertex and index data     ---
//
// CONVERSION
//   An 8-bit channel becomes n bits as round(v * (2^n - 1) / 255) (nearest, no dither); X
//   bits are written as ones; A1 is set from alpha 128 up; luminance is
//   (77 R + 150 G + 29 B + 128) / 256, which keeps white 255 and black 0 (formats/pack.h).
//   DXT blocks are encoded by formats/dxt_encode.h from the texels of the block; where a block
//   reaches past the level's right or bottom edge, the edge texels stand in for the missing
//   ones. DXT2 and DXT4 hold premultiplied colours: each colour channel is first made
//   round(c * a / 255).
#pragma once

#include <cstdint>

#include <d3d8.h>
#include "platform/d3dx8/rgba_image.h"

namespace d3dx8 {

// Bytes per texel of a format writeRow handles, 0 for any other format (DXT included).
uint32_t bytesPerTexel(D3DFORMAT format);

// Whether writeRow or writeBlockRow writes the format.
bool canWrite(D3DFORMAT format);

// Whether the format stores alpha (A8R8G8B8, A1R5G5B5, A4R4G4B4, A8, A8R3G3B2, A8L8, A4L4, and
// the DXT formats, DXT1 through its transparent texels).
bool formatHasAlpha(D3DFORMAT format);

// The bytes of one row of texels (of 4 x 4 blocks for DXT) of a level `width` texels wide.
uint64_t rowBytes(D3DFORMAT format, uint32_t width);
// Rows of texels, or of blocks, of a level `height` texels high.
uint32_t rowCount(D3DFORMAT format, uint32_t height);

// Writes `count` RGBA texels (4 bytes each) as `format` to dst (count * bytesPerTexel bytes).
// The format must be one bytesPerTexel knows.
void writeRow(D3DFORMAT format, const uint8_t* rgba, uint32_t count, uint8_t* dst);

// Writes the blocks of texel rows 4 * blockRow .. 4 * blockRow + 3 of `image` as a DXT `format`
// to dst (rowBytes(format, image.width) bytes).
void writeBlockRow(D3DFORMAT format, const RgbaImage& image, uint32_t blockRow, uint8_t* dst);

}  // namespace d3dx8
