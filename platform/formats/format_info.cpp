// format_info.cpp: the table of texel formats and the sizes of their levels.
// Needs: nothing beyond its header.
//   [X] channel positions as the formats' names lay them out, most significant channel first
//   [X] DXT1 8 bytes and DXT2..DXT5 16 bytes per 4 x 4 block; partial blocks count whole
//   [X] sizes in 64-bit arithmetic: no width or height overflows them
#include "platform/formats/format_info.h"

namespace formats {
namespace {

constexpr Channel none{};
constexpr Channel ch(uint8_t shift, uint8_t bits) { return {shift, bits}; }

const FormatInfo kFormats[] = {
    //  format            name        block bytes alpha  lum    alpha      red         green      blue       unused
    {D3DFMT_A8R8G8B8, "A8R8G8B8", 1, 4, true, false, ch(24, 8), ch(16, 8), ch(8, 8), ch(0, 8), 0},
    {D3DFMT_X8R8G8B8, "X8R8G8B8", 1, 4, false, false, none, ch(16, 8), ch(8, 8), ch(0, 8),
     0xFF000000u},
    {D3DFMT_R8G8B8, "R8G8B8", 1, 3, false, false, none, ch(16, 8), ch(8, 8), ch(0, 8), 0},
    {D3DFMT_R5G6B5, "R5G6B5", 1, 2, false, false, none, ch(11, 5), ch(5, 6), ch(0, 5), 0},
    {D3DFMT_X1R5G5B5, "X1R5G5B5", 1, 2, false, false, none, ch(10, 5), ch(5, 5), ch(0, 5), 0x8000u},
    {D3DFMT_A1R5G5B5, "A1R5G5B5", 1, 2, true, false, ch(15, 1), ch(10, 5), ch(5, 5), ch(0, 5), 0},
    {D3DFMT_A4R4G4B4, "A4R4G4B4", 1, 2, true, false, ch(12, 4), ch(8, 4), ch(4, 4), ch(0, 4), 0},
    {D3DFMT_X4R4G4B4, "X4R4G4B4", 1, 2, false, false, none, ch(8, 4), ch(4, 4), ch(0, 4), 0xF000u},
    {D3DFMT_R3G3B2, "R3G3B2", 1, 1, false, false, none, ch(5, 3), ch(2, 3), ch(0, 2), 0},
    {D3DFMT_A8, "A8", 1, 1, true, false, ch(0, 8), none, none, none, 0},
    {D3DFMT_A8R3G3B2, "A8R3G3B2", 1, 2, true, false, ch(8, 8), ch(5, 3), ch(2, 3), ch(0, 2), 0},
    {D3DFMT_L8, "L8", 1, 1, false, true, none, ch(0, 8), none, none, 0},
    {D3DFMT_A8L8, "A8L8", 1, 2, true, true, ch(8, 8), ch(0, 8), none, none, 0},
    {D3DFMT_A4L4, "A4L4", 1, 1, true, true, ch(4, 4), ch(0, 4), none, none, 0},
    {D3DFMT_DXT1, "DXT1", 4, 8, true, false, none, none, none, none, 0},
    {D3DFMT_DXT2, "DXT2", 4, 16, true, false, none, none, none, none, 0},
    {D3DFMT_DXT3, "DXT3", 4, 16, true, false, none, none, none, none, 0},
    {D3DFMT_DXT4, "DXT4", 4, 16, true, false, none, none, none, none, 0},
    {D3DFMT_DXT5, "DXT5", 4, 16, true, false, none, none, none, none, 0},
};

}  // namespace

const FormatInfo* describe(D3DFORMAT format) {
    for (const FormatInfo& info : kFormats)
        if (info.format == format) return &info;
    return nullptr;
}

bool isBlockCompressed(D3DFORMAT format) {
    const FormatInfo* info = describe(format);
    return info && info->blockSize > 1;
}

uint64_t rowPitch(D3DFORMAT format, uint32_t width) {
    const FormatInfo* info = describe(format);
    if (!info) return 0;
    const uint64_t units = (uint64_t{width} + info->blockSize - 1) / info->blockSize;
    return units * info->bytesPerUnit;
}

uint32_t rowCount(D3DFORMAT format, uint32_t height) {
    const FormatInfo* info = describe(format);
    if (!info) return 0;
    return static_cast<uint32_t>((uint64_t{height} + info->blockSize - 1) / info->blockSize);
}

uint64_t levelBytes(D3DFORMAT format, uint32_t width, uint32_t height) {
    return rowPitch(format, width) * rowCount(format, height);
}

}  // namespace formats
