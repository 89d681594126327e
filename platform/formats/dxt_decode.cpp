// dxt_decode.cpp: DXT blocks to ARGB texels.
// Needs: nothing beyond its header.
//   [X] colour blocks in four- and three-colour mode (DXT1 only), c0 == c1 three-colour in DXT1
//   [X] explicit 4-bit alpha (DXT2/3), interpolated alpha in both modes (DXT4/5)
//   [X] premultiplied DXT2/DXT4 decoded as stored
#include "platform/formats/dxt_decode.h"

namespace formats {
namespace {

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t read32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Texels from a colour block; alpha bytes of DXT1 as decoded, of the other formats 255 (the
// caller replaces them).
void decodeColors(const uint8_t* block, bool dxt1, uint32_t texels[16]) {
    const uint16_t c0 = read16(block), c1 = read16(block + 2);
    uint32_t palette[4];
    colorPalette(c0, c1, !dxt1 || c0 > c1, palette);
    const uint32_t indices = read32(block + 4);
    for (int i = 0; i < 16; ++i) texels[i] = palette[(indices >> (2 * i)) & 3];
}

void setAlpha(uint32_t& texel, uint32_t alpha) { texel = (texel & 0x00FFFFFFu) | alpha << 24; }

}  // namespace

uint32_t expand565(uint16_t c) {
    const uint32_t r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
    return argb(255, r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
}

void colorPalette(uint16_t c0, uint16_t c1, bool fourColours, uint32_t palette[4]) {
    const uint32_t e0 = expand565(c0), e1 = expand565(c1);
    palette[0] = e0;
    palette[1] = e1;
    uint32_t p2 = 0xFF000000u, p3 = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (e0 >> shift) & 0xFF, b = (e1 >> shift) & 0xFF;
        if (fourColours) {
            p2 |= mixRounded(a, 2, b, 1) << shift;
            p3 |= mixRounded(a, 1, b, 2) << shift;
        } else {
            p2 |= mixRounded(a, 1, b, 1) << shift;
        }
    }
    palette[2] = p2;
    palette[3] = fourColours ? p3 : 0x00000000u;
}

void alphaPalette(uint8_t a0, uint8_t a1, uint8_t palette[8]) {
    palette[0] = a0;
    palette[1] = a1;
    if (a0 > a1) {
        for (uint32_t i = 1; i <= 6; ++i)
            palette[i + 1] = static_cast<uint8_t>(mixRounded(a0, 7 - i, a1, i));
    } else {
        for (uint32_t i = 1; i <= 4; ++i)
            palette[i + 1] = static_cast<uint8_t>(mixRounded(a0, 5 - i, a1, i));
        palette[6] = 0;
        palette[7] = 255;
    }
}

void decodeBlock(D3DFORMAT format, const uint8_t* block, uint32_t texels[16]) {
    switch (format) {
        case D3DFMT_DXT1: decodeColors(block, true, texels); return;
        case D3DFMT_DXT2:
        case D3DFMT_DXT3: {
            decodeColors(block + 8, false, texels);
            for (int i = 0; i < 16; ++i) {
                const uint32_t nibble = (block[i / 2] >> (4 * (i % 2))) & 0xF;
                setAlpha(texels[i], nibble * 17);
            }
            return;
        }
        case D3DFMT_DXT4:
        case D3DFMT_DXT5: {
            decodeColors(block + 8, false, texels);
            uint8_t palette[8];
            alphaPalette(block[0], block[1], palette);
            uint64_t indices = 0;
            for (int k = 0; k < 6; ++k) indices |= uint64_t{block[2 + k]} << (8 * k);
            for (int i = 0; i < 16; ++i) setAlpha(texels[i], palette[(indices >> (3 * i)) & 7]);
            return;
        }
        default:
            for (int i = 0; i < 16; ++i) texels[i] = 0;
            return;
    }
}

}  // namespace formats
