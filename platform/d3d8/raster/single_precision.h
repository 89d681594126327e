// single_precision.h: the diffuse colour as a real Direct3D 8 interpolates it, in single
// precision, for the stage operations whose rounding shows it: a texel MODULATEd by a Gouraud
// diffuse. Where the exact product of texel and diffuse is a whole number and a half, the
// reference frames take it up or down by the rounding of this arithmetic (op_modulate_gouraud:
// 512 such pixels, both ways within one triangle); drawn this way, 508 of them match. Away from
// such halves it gives what the double-precision planes give.
// Needs: x86-64 (the AVX2 level, with its FMA instructions, where cpu_features.h reports it;
// fusedMultiplyAdd otherwise, bit for bit the same). Implemented in single_precision.cpp.
//   [X] positions: the clip position in floats, moved half a pixel right and down in clip space
//       (x + w (1/W), y - w (1/H)), divided by w and mapped by the viewport with one fused
//       multiply-add each (X + W/2 + x W/2, Y + H/2 - y H/2): pixel (px, py) then has its
//       centre at (px + 0.5, py + 0.5)
//   [X] one plane per channel, the channel in [0, 1] (a byte b as b (1/255), the product of two
//       floats rounded to a float: for b = 51 one unit above 0.2, where b / 255 rounds to
//       0.2's nearest float; op_modulate_gouraud tells them apart), from the three
//       vertices as drawn: dx = (e1 dy2 - e2 dy1) / area, dy = (e2 dx1 - e1 dx2) / area,
//       c = a0 - dx x0 - dy y0, each operation rounded to a float
//   [X] at pixel (px, py): the plane at the centre of the first pixel of its 4 x 4 block (bx, by),
//       then stepped to the pixel, both with fused multiply-adds: c0 = fma(dy, by + 0.5,
//       fma(dx, bx + 0.5, c)), value = fma(dy, py - by, fma(dx, px - bx, c0)), clamped to [0, 1]
//   [X] MODULATE, MODULATE2X and MODULATE4X of the texture by the diffuse (or CURRENT), in
//       either order and unmodified: p = t (1/255) * value, then p * 255 (times 2 or 4), each
//       rounded to a float, then to the nearest integer, halves to even: the stored byte
//   [ ] triangles whose vertices differ in w, lines and points: not measured; their diffuse is
//       the double-precision one for every operation, as it is for a triangle without area in
//       single precision
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/setup.h"
#include "platform/d3d8/raster/transform.h"

namespace raster {

// The viewport as the single-precision mapping reads it.
struct SingleViewport {
    float invW = 1, invH = 1;  // 1/W, 1/H: half a pixel in clip space, over w
    float kx = 1, ky = -1;     // W/2, -H/2
    float ox = 0, oy = 0;      // X + W/2, Y + H/2
};

SingleViewport singleViewportFor(const ViewportMap& map);

struct SinglePosition {
    float x, y;  // pixel (px, py) has its centre at (px + 0.5, py + 0.5)
};

// A clip-space position (w > 0) on the screen, in single precision.
SinglePosition singlePosition(double x, double y, double w, const SingleViewport& map);

// value(px, py) as the [X] list above says.
struct SinglePlane {
    float c, dx, dy;
};

// The diffuse's four planes, for one triangle: channel[0..3] = b, g, r, a.
struct SinglePlanes {
    SinglePlane channel[4];
};

// The planes of the triangle (a, b, c) as drawn: three clip-space vertices of one w, mapped
// by the viewport's map. False (out unset) when the triangle has no area in single precision
// (a sliver that the double-precision planes still draw): its diffuse is the double one.
bool singlePlanesFor(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                     const ViewportMap& map, SinglePlanes& out);

// The diffuse channels at one pixel, each in [0, 1].
struct SingleColor {
    float b, g, r, a;
};

// value(px, py) for px = x0 .. x0 + n - 1 of row py (px, py >= 0), clamped to [0, 1], into out.
void singleRow(const SinglePlane& plane, int py, int x0, int n, float* out);

// Whether a stage operation multiplies the texture by the diffuse in single precision, and
// by how much it scales the product (1, 2 or 4; 0: it does not).
inline int singleModulateScale(uint32_t op, uint32_t arg1, uint32_t arg2) {
    const int scale = op == D3DTOP_MODULATE     ? 1
                      : op == D3DTOP_MODULATE2X ? 2
                      : op == D3DTOP_MODULATE4X ? 4
                                                : 0;
    auto diffuse = [](uint32_t arg) { return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT; };
    const bool texelByDiffuse =
        (arg1 == D3DTA_TEXTURE && diffuse(arg2)) || (diffuse(arg1) && arg2 == D3DTA_TEXTURE);
    return texelByDiffuse ? scale : 0;
}

// A byte b in [0, 1] as the model reads it: b times the float nearest 1/255, rounded.
inline float byteUnit(float b) { return b * (1.0f / 255.0f); }

// byteUnit(b) for each byte b.
inline constexpr std::array<float, 256> kByteUnits = [] {
    std::array<float, 256> units{};
    for (int b = 0; b < 256; ++b)
        units[static_cast<size_t>(b)] = static_cast<float>(b) * (1.0f / 255.0f);
    return units;
}();

// texel (0..255) times the diffuse value d (in [0, 1]) in single precision, times scale (1, 2
// or 4), before the stage rounds it: the product times 255 rounded to a float (times 510 or
// 1020 gives the same bits doubled or quadrupled), saturated at 255. The alpha test reads this.
inline float singleModulate(uint32_t texel, float d, float scale) {
    const float product = kByteUnits[texel & 0xffu] * d;
    const float v = product * (255.0f * scale);
    return v < 255.0f ? v : 255.0f;
}

// The byte a single-precision stage value stores: the nearest integer, halves to even, in one
// conversion of the float (SSE cvtss2si; no add that a compiler could fuse with the multiply
// before it).
inline double singleStored(float v) {
#if defined(__SSE__)
    return static_cast<double>(_mm_cvtss_si32(_mm_set_ss(v)));
#else
    return static_cast<double>(std::lrint(v));
#endif
}

}  // namespace raster
