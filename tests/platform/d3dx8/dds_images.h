// dds_images.h: DirectDraw Surface files written byte by byte for the D3DX tests, from the
// format's published layout (independently of the decoder under test).
// Needs: test_images.h (Bytes, put32).
//
// A file is "DDS ", a 124-byte DDS_HEADER (dwSize, dwFlags, dwHeight, dwWidth,
// dwPitchOrLinearSize, dwDepth, dwMipMapCount, 11 reserved, the 32-byte DDS_PIXELFORMAT
// (dwSize, dwFlags, dwFourCC, dwRGBBitCount, R, G, B, A masks), dwCaps, dwCaps2, dwCaps3,
// dwCaps4, reserved), then every level's texels, level 0 first.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "tests/platform/d3dx8/test_images.h"

namespace testdds {

using testimg::Bytes;

inline constexpr uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8,
                          DDSD_PIXELFORMAT = 0x1000, DDSD_MIPMAPCOUNT = 0x20000,
                          DDSD_LINEARSIZE = 0x80000, DDSD_DEPTH = 0x800000;
inline constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4,
                          DDPF_RGB = 0x40, DDPF_YUV = 0x200, DDPF_LUMINANCE = 0x20000;
inline constexpr uint32_t DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000,
                          DDSCAPS_MIPMAP = 0x400000;
inline constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_CUBEMAP_ALLFACES = 0xFC00,
                          DDSCAPS2_VOLUME = 0x200000;

constexpr uint32_t fourCC(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

struct Dds {
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t mipCount =
        0;  // > 0: DDSD_MIPMAPCOUNT, DDSCAPS_MIPMAP | DDSCAPS_COMPLEX and this count
    uint32_t pfFlags = DDPF_RGB;
    uint32_t fourCC = 0;
    uint32_t bitCount = 32;
    uint32_t red = 0xFF0000, green = 0xFF00, blue = 0xFF, alpha = 0;
    Bytes texels = {};  // every level, level 0 first
    // What the tests change to make bad files.
    uint32_t headerSize = 124;
    uint32_t pixelFormatSize = 32;
    uint32_t extraFlags = 0;
    uint32_t caps2 = 0;
    uint32_t depth = 0;
};

inline Bytes writeDds(const Dds& d) {
    using testimg::put32;
    Bytes b;
    testimg::putText(b, "DDS ");
    const bool blocks = d.pfFlags & DDPF_FOURCC;
    put32(b, d.headerSize);
    put32(b, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT |
                 (blocks ? DDSD_LINEARSIZE : DDSD_PITCH) | (d.mipCount ? DDSD_MIPMAPCOUNT : 0) |
                 d.extraFlags);
    put32(b, d.height);
    put32(b, d.width);
    // Pitch or linear size: nothing reads it, so it is written as a writer might (level 0's
    // bytes for blocks, a row for the others).
    put32(b, blocks ? ((d.width + 3) / 4) * ((d.height + 3) / 4) *
                          (d.fourCC == fourCC("DXT1") ? 8 : 16)
                    : (d.width * d.bitCount + 7) / 8);
    put32(b, d.depth);
    put32(b, d.mipCount);
    for (int i = 0; i < 11; ++i) put32(b, 0);
    put32(b, d.pixelFormatSize);
    put32(b, d.pfFlags);
    put32(b, d.fourCC);
    put32(b, blocks ? 0 : d.bitCount);
    put32(b, blocks ? 0 : d.red);
    put32(b, blocks ? 0 : d.green);
    put32(b, blocks ? 0 : d.blue);
    put32(b, blocks ? 0 : d.alpha);
    put32(b, DDSCAPS_TEXTURE | (d.mipCount ? DDSCAPS_MIPMAP | DDSCAPS_COMPLEX : 0));
    put32(b, d.caps2);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    b.insert(b.end(), d.texels.begin(), d.texels.end());
    return b;
}

// Files of each kind of pixel format (members set one by one: gcc 12 misreads tables of
// designated initialisers holding vectors as maybe uninitialised).
inline Dds rgbFile(uint32_t w, uint32_t h, uint32_t bits, uint32_t r, uint32_t g, uint32_t b,
                   uint32_t a, Bytes texels) {
    Dds d;
    d.width = w;
    d.height = h;
    d.pfFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
    d.bitCount = bits;
    d.red = r;
    d.green = g;
    d.blue = b;
    d.alpha = a;
    d.texels = std::move(texels);
    return d;
}
inline Dds luminanceFile(uint32_t w, uint32_t h, uint32_t bits, uint32_t l, uint32_t a,
                         Bytes texels) {
    Dds d = rgbFile(w, h, bits, l, 0, 0, a, std::move(texels));
    d.pfFlags = DDPF_LUMINANCE | (a ? DDPF_ALPHAPIXELS : 0);
    return d;
}
inline Dds alphaFile(uint32_t w, uint32_t h, uint32_t bits, uint32_t a, Bytes texels) {
    Dds d = rgbFile(w, h, bits, 0, 0, 0, a, std::move(texels));
    d.pfFlags = DDPF_ALPHA;
    return d;
}
inline Dds blockFile(uint32_t code, uint32_t w, uint32_t h, Bytes texels, uint32_t mipCount = 0) {
    Dds d = rgbFile(w, h, 0, 0, 0, 0, 0, std::move(texels));  // no bit count or masks
    d.pfFlags = DDPF_FOURCC;
    d.fourCC = code;
    d.mipCount = mipCount;
    return d;
}

// Texel values of `bytes` bytes each, least significant first.
inline Bytes texelBytes(const std::vector<uint32_t>& values, int bytes) {
    Bytes out;
    for (uint32_t v : values)
        for (int k = 0; k < bytes; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    return out;
}

// A DXT1 block of one colour: c0 = c1 = the R5G6B5 value, every index 0.
inline Bytes solidDxt1(uint16_t c) {
    return {uint8_t(c), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 8), 0, 0, 0, 0};
}

}  // namespace testdds
