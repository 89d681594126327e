// pixel_format.cpp: RGBA texels to Direct3D texel formats.
// Needs: pixel_format.h.
//   [X] 32-bit A8R8G8B8 / X8R8G8B8 (bytes B G R A), 24-bit R8G8B8 (bytes B G R)
//   [X] 16-bit R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, X4R4G4B4, A8R3G3B2, A8L8
//   [X] 8-bit R3G3B2, A8, L8, A4L4
//   [ ] dithering (D3DX_FILTER_DITHER): texels are rounded to the nearest value
#include "d3dx8/pixel_format.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace d3dx8 {
namespace {

// round(v * (2^bits - 1) / 255)
uint32_t quantize(uint32_t v, int bits) { return (v * ((1u << bits) - 1) + 127) / 255; }

uint32_t luminance(const uint8_t* t) { return (77u * t[0] + 150u * t[1] + 29u * t[2] + 128) >> 8; }

uint32_t pack(D3DFORMAT format, const uint8_t* t) {
    const uint32_t r = t[0], g = t[1], b = t[2], a = t[3];
    switch (format) {
        case D3DFMT_A8R8G8B8: return a << 24 | r << 16 | g << 8 | b;
        case D3DFMT_X8R8G8B8: return 0xFF000000u | r << 16 | g << 8 | b;
        case D3DFMT_R8G8B8: return r << 16 | g << 8 | b;
        case D3DFMT_R5G6B5: return quantize(r, 5) << 11 | quantize(g, 6) << 5 | quantize(b, 5);
        case D3DFMT_X1R5G5B5:
            return 0x8000u | quantize(r, 5) << 10 | quantize(g, 5) << 5 | quantize(b, 5);
        case D3DFMT_A1R5G5B5:
            return (a >= 128 ? 0x8000u : 0) | quantize(r, 5) << 10 | quantize(g, 5) << 5 |
                   quantize(b, 5);
        case D3DFMT_A4R4G4B4:
            return quantize(a, 4) << 12 | quantize(r, 4) << 8 | quantize(g, 4) << 4 |
                   quantize(b, 4);
        case D3DFMT_X4R4G4B4:
            return 0xF000u | quantize(r, 4) << 8 | quantize(g, 4) << 4 | quantize(b, 4);
        case D3DFMT_R3G3B2: return quantize(r, 3) << 5 | quantize(g, 3) << 2 | quantize(b, 2);
        case D3DFMT_A8: return a;
        case D3DFMT_A8R3G3B2:
            return a << 8 | quantize(r, 3) << 5 | quantize(g, 3) << 2 | quantize(b, 2);
        case D3DFMT_L8: return luminance(t);
        case D3DFMT_A8L8: return a << 8 | luminance(t);
        case D3DFMT_A4L4: return quantize(a, 4) << 4 | quantize(luminance(t), 4);
        default: return 0;
    }
}

}  // namespace

uint32_t bytesPerTexel(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: return 4;
        case D3DFMT_R8G8B8: return 3;
        case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4: case D3DFMT_A8R3G3B2: case D3DFMT_A8L8: return 2;
        case D3DFMT_R3G3B2: case D3DFMT_A8: case D3DFMT_L8: case D3DFMT_A4L4: return 1;
        default: return 0;
    }
}

bool formatHasAlpha(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4: case D3DFMT_A8:
        case D3DFMT_A8R3G3B2: case D3DFMT_A8L8: case D3DFMT_A4L4: return true;
        default: return false;
    }
}

void writeRow(D3DFORMAT format, const uint8_t* rgba, uint32_t count, uint8_t* dst) {
    // The 32-bit formats, byte for byte what pack() gives (B G R A in memory), without the
    // per-texel format switch: every texture the program loads is one of them. One 32-bit word
    // per texel, R and B swapped by shifts, so the compiler makes it a vector loop (four to eight
    // texels per step); a byte at a time this was a tenth of the texture's load at start-up.
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) {
        static_assert(std::endian::native == std::endian::little, "texels are read as little-endian words");
        const uint32_t alpha = format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t v;  // bytes R G B A
            std::memcpy(&v, rgba + 4 * size_t{i}, 4);
            const uint32_t out = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16) | alpha;
            std::memcpy(dst + 4 * size_t{i}, &out, 4);  // bytes B G R A
        }
        return;
    }
    const uint32_t size = bytesPerTexel(format);
    for (uint32_t i = 0; i < count; ++i, rgba += 4) {
        const uint32_t v = pack(format, rgba);
        for (uint32_t k = 0; k < size; ++k) *dst++ = static_cast<uint8_t>(v >> (8 * k));
    }
}

}  // namespace d3dx8
