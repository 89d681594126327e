// format_info.h: what each Direct3D texel format stores, and how much memory a level of it takes.
// Needs: nothing beyond the Direct3D 8 format codes. Implemented in format_info.cpp. Used by the
// device (texture storage, pitch, level sizes), by D3DX (which formats it can write) and by pack /
// unpack (channel layout).
//
// WHAT IT DOES
//   describe() gives one row per format: the channels and their bit positions for formats stored
//   texel by texel, or the block size for the DXT formats, which store 4 x 4 texels in 8 or 16
//   bytes. rowPitch / rowCount / levelBytes give the tightly packed size of a level: DXT levels
//   are rounded up to whole blocks (a 1 x 1 DXT1 level takes one 8-byte block).
//
// IT DOES NOT
//   pad rows (the device's pitch is the packed row), know palettes, depth or vertex formats.
//
// FORMATS
//   A8R8G8B8 X8R8G8B8 R8G8B8 R5G6B5 X1R5G5B5 A1R5G5B5 A4R4G4B4 X4R4G4B4 R3G3B2 A8 A8R3G3B2
//   L8 A8L8 A4L4                                                  YES (texel by texel)
//   DXT1 (8-byte blocks) DXT2 DXT3 DXT4 DXT5 (16-byte blocks)     YES (4 x 4 blocks)
//   P8 A8P8, depth, stencil, vertex and index data, bump-map and YUV formats    ---
#pragma once

#include <cstdint>

#include <d3d8.h>

namespace formats {

// One channel of a texel: `bits` wide starting at bit `shift` of the texel's little-endian value.
// bits 0: the format has no such channel.
struct Channel {
    uint8_t shift = 0;
    uint8_t bits = 0;
};

struct FormatInfo {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    const char* name = "";
    uint8_t blockSize = 1;     // texels per side of a storage unit: 1, or 4 for DXT
    uint8_t bytesPerUnit = 0;  // bytes per texel, or per 4 x 4 block for DXT
    bool hasAlpha = false;     // the format stores alpha (DXT1: its transparent texels)
    bool luminance = false;    // `red` holds luminance, shown as grey
    Channel alpha, red, green, blue;
    uint32_t unusedBits = 0;  // X bits: written as ones, ignored when read
};

// The row of a format in the table above, or null for any other value.
const FormatInfo* describe(D3DFORMAT format);

// Whether the format stores 4 x 4 blocks (DXT1 .. DXT5).
bool isBlockCompressed(D3DFORMAT format);

// Bytes per row of texels (per row of blocks for DXT) of a level `width` texels wide, and the
// number of such rows in a level `height` texels high; 0 for a format describe() does not know.
uint64_t rowPitch(D3DFORMAT format, uint32_t width);
uint32_t rowCount(D3DFORMAT format, uint32_t height);
uint64_t levelBytes(D3DFORMAT format, uint32_t width, uint32_t height);

}  // namespace formats
