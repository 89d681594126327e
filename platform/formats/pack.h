// pack.h: 8-bit ARGB texels (0xAARRGGBB) written in a texel format, rounded as the platform does.
// Needs: nothing beyond this library's layouts. Implemented in pack.cpp. Used by D3DX to fill
// texture levels.
//
// CONVERSION
//   An 8-bit channel v becomes n bits as round(v * (2^n - 1) / 255): nearest, no dither (never
//   a tie: 2 v (2^n - 1) is even and 255 odd). A1 is therefore set from alpha 128 up. X bits
//   are written as ones. Luminance is (77 R + 150 G + 29 B + 128) / 256, weights of 0.30,
//   0.59, 0.11 that sum to 256, so white stays 255 and black 0; it is then rounded to the
//   luminance channel's width like any channel.
//
// FORMATS
//   every format describe() stores texel by texel (format_info.h)      YES
//   DXT1 .. DXT5 (whole blocks: dxt_encode.h)                          ---
#pragma once

#include <cstdint>

#include <d3d8.h>

namespace formats {

// round(v * (2^bits - 1) / 255), for v in 0..255 and bits 1..8.
constexpr uint32_t quantize(uint32_t v, int bits) { return (v * ((1u << bits) - 1) + 127) / 255; }

// The luminance of an 0xAARRGGBB colour, 0..255.
constexpr uint32_t luminance(uint32_t argb) {
    return (77u * ((argb >> 16) & 0xFF) + 150u * ((argb >> 8) & 0xFF) + 29u * (argb & 0xFF) +
            128) >>
           8;
}

// Whether packTexel / packRow can write the format (every texel-by-texel format).
bool canPack(D3DFORMAT format);

// The texel's little-endian value in `format` (a format canPack accepts).
uint32_t packTexel(D3DFORMAT format, uint32_t argb);

// Writes `count` texels as `format` to dst (count * bytes per texel), least significant byte
// first. The format must be one canPack accepts.
void packRow(D3DFORMAT format, const uint32_t* argb, uint32_t count, uint8_t* dst);

}  // namespace formats
