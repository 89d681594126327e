// raster.h: the software rasterizer's entry points, below the device and free of COM and windows.
// Needs: d3d8.h for the documented enumeration values only (D3DFILL_*, D3DCULL_*, D3DCMP_*,
// D3DTOP_*, D3DTA_*, D3DTADDRESS_*, D3DTEXF_*, D3DPT_*, D3DFVF_*).
//
// WHAT IT DOES
//   draw() renders one DrawPrimitive call described by a plain DrawCall into a colour buffer
//   and a 16-bit depth buffer; clear() fills rectangles of both; present() stretches a colour
//   buffer onto a window surface. The device validates every argument and state before it
//   calls in here; these functions trust their inputs' sizes and pointers but not the vertex
//   values, which may be anything (NaN, infinities, huge, degenerate): such triangles draw
//   something sensible or nothing, and nothing is ever written outside a buffer.
//
// IT DOES NOT
//   know about reference counts, scenes, result codes, windows or the display.
#pragma once

#include <cstdint>

#include "d3d8.h"

namespace raster {

// 32-bit pixels 0xAARRGGBB (alpha ignored for X8R8G8B8); row y starts at pixels + y * pitch.
struct ColorBuffer {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // in pixels
};

// D16 depth: 0 is the near plane (z = 0), 65535 the far plane (z = 1).
struct DepthBuffer {
    uint16_t* values = nullptr;  // null: the device has no depth buffer
    int width = 0;
    int height = 0;
    int pitch = 0;  // in values
};

// One mip level of a 32-bit texture, texel (0, 0) at the top left.
struct TextureLevel {
    const uint32_t* texels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // in texels
};

struct Texture {
    const TextureLevel* levels = nullptr;  // levels[0] is the largest
    int levelCount = 0;
    bool hasAlpha = false;  // false for X8R8G8B8: texel alpha reads as 255
};

// The device's viewport; pixel centres sit at integer coordinates (x, y).
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

// The render states the rasterizer follows, as D3DRS_* values.
struct RenderState {
    uint32_t fillMode = D3DFILL_SOLID;
    uint32_t cullMode = D3DCULL_CCW;
    uint32_t shadeMode = D3DSHADE_GOURAUD;
    bool zEnable = true;  // ignored when there is no depth buffer
    uint32_t zFunc = D3DCMP_LESSEQUAL;
    bool zWrite = true;
    bool lastPixel = true;
    bool clipping = true;
    bool lighting = false;  // vertices carry no normals: lighting on makes their colour black
    bool alphaBlend = false;
    uint32_t srcBlend = D3DBLEND_ONE;
    uint32_t destBlend = D3DBLEND_ZERO;
    bool alphaTest = false;
    uint32_t alphaFunc = D3DCMP_ALWAYS;
    uint32_t alphaRef = 0;
    uint32_t textureFactor = 0xffffffff;
    uint32_t ambient = 0;
};

// Texture stage 0, as D3DTSS_* values.
struct StageState {
    uint32_t colorOp = D3DTOP_MODULATE;
    uint32_t colorArg1 = D3DTA_TEXTURE;
    uint32_t colorArg2 = D3DTA_CURRENT;
    uint32_t alphaOp = D3DTOP_SELECTARG1;
    uint32_t alphaArg1 = D3DTA_TEXTURE;
    uint32_t alphaArg2 = D3DTA_CURRENT;
    uint32_t addressU = D3DTADDRESS_WRAP;
    uint32_t addressV = D3DTADDRESS_WRAP;
    uint32_t borderColor = 0;
    uint32_t magFilter = D3DTEXF_POINT;
    uint32_t minFilter = D3DTEXF_POINT;
    uint32_t mipFilter = D3DTEXF_NONE;
    uint32_t maxMipLevel = 0;
};

struct DrawCall {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    uint32_t primitiveCount = 0;

    // Stream 0: vertex i of this call is at vertices + i * stride; the device has checked that
    // every vertex the primitives need lies inside the buffer.
    const uint8_t* vertices = nullptr;
    uint32_t stride = 0;
    uint32_t fvf = 0;  // D3DFVF_XYZ with D3DFVF_DIFFUSE and/or D3DFVF_TEX1

    D3DMATRIX world{};
    D3DMATRIX view{};
    D3DMATRIX projection{};

    Viewport viewport;
    RenderState state;
    StageState stage0;
    const Texture* texture = nullptr;  // null: no texture bound on stage 0

    ColorBuffer color;
    DepthBuffer depth;

    // For tests: send every pixel through the general span function with perspective-correct
    // interpolation, as if no specialised path existed. The image must not change.
    bool generalPathOnly = false;
};

// Renders the call's primitives in order.
void draw(const DrawCall& call);

// Fills the intersection of each rectangle with the viewport (all of the viewport when
// rectCount is 0): colour when color is not null, depth (z in [0, 1]) when depth is not null.
void clear(ColorBuffer* color, DepthBuffer* depth, const Viewport& viewport,
           const D3DRECT* rects, uint32_t rectCount, uint32_t argb, float z);

// Copies src onto dst, stretched to dst's size when the sizes differ (nearest source pixel,
// sampled at the destination pixel's centre), writing every pixel of dst.
void present(const ColorBuffer& src, const ColorBuffer& dst);

}  // namespace raster
