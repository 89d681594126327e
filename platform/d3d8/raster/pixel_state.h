// pixel_state.h: the state of one draw, derived once from the DrawCall before any vertex is
// read: where pixels go, the depth test, the texture and the combiner, alpha test and blending.
// Needs: nothing beyond the rasterizer's types (the row walker's Scissor and the sampler's
// TextureView are parts of it). Implemented in pixel_state.cpp.
//   [X] scissor = viewport within the colour buffer (and the depth buffer when it is used),
//       and within kMaxTargetSize; an empty scissor draws nothing
//   [X] depth used only with a depth buffer and ZENABLE; ZWRITEENABLE decides the write
//   [X] the specialised span functions are allowed only without alpha test and blending, on
//       an X8R8G8B8 target with every channel written
//   [X] COLORWRITEENABLE as a byte mask over 0xAARRGGBB (RED, GREEN, BLUE, ALPHA bits)
//   [X] stage 0 as drawn: without a texture resolved here, once (combine.h, resolveStage)
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/raster_triangle.h"
#include "platform/d3d8/raster/sample.h"

namespace raster {

struct PixelState {
    D3DFORMAT format = D3DFMT_X8R8G8B8;  // X8R8G8B8: color; R5G6B5, X1R5G5B5: color16
    uint32_t* color = nullptr;           // pixel (x, y) at color[y * colorPitch + x]
    uint16_t* color16 = nullptr;
    ptrdiff_t colorPitch = 0;   // in pixels
    uint16_t* depth = nullptr;  // null: no depth test and no depth write
    ptrdiff_t depthPitch = 0;
    Scissor box;  // every written pixel lies inside

    uint32_t zFunc = D3DCMP_LESSEQUAL;
    bool zWrite = true;

    TextureView tex;   // tex.levels null: no texture
    StageState stage;  // stage 0 as drawn: resolveStage (combine.h)
    uint32_t tfactor = 0xffffffffu;

    bool alphaTest = false;
    uint32_t alphaFunc = D3DCMP_ALWAYS, alphaRef = 0;
    bool blend = false;
    uint32_t srcBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO, blendOp = D3DBLENDOP_ADD;
    uint32_t writeMask = 0xffffffffu;  // the bytes of 0xAARRGGBB that COLORWRITEENABLE lets through

    bool fastWrites = true;  // X8R8G8B8 with every channel written: the specialised span
                             // functions may store whole pixels

    // MODULATE of the texture by the diffuse, in single precision (single_precision.h): the
    // colour and alpha operations' scales (1, 2, 4; 0 when the operation is another one).
    float singleColorScale = 0, singleAlphaScale = 0;

    bool generalOnly = false;  // DrawCall::generalPathOnly: no specialised span, no affine shortcut
    bool fastTexel = false;    // level 0 can be point-sampled by the fixed-point texel copy:
                               // point filter, no LOD, WRAP both ways, power-of-two sides
};

// Whether triangles need the single-precision diffuse.
inline bool wantsSingle(const PixelState& ctx) {
    return ctx.singleColorScale != 0 || ctx.singleAlphaScale != 0;
}

// False when nothing can be drawn (no colour buffer, empty scissor).
bool makePixelState(const DrawCall& call, PixelState& ctx);

}  // namespace raster
