// raster.h: the software rasterizer's entry points, below the device and free of COM and windows.
// Needs: d3d8types.h for the documented enumeration values only (D3DFILL_*, D3DCULL_*, D3DCMP_*,
// D3DTOP_*, D3DTA_*, D3DTADDRESS_*, D3DTEXF_*, D3DPT_*, D3DFVF_*). Implemented in this folder,
// one stage per file, chained by pipeline.cpp; link d3d8_raster.
//
// WHAT IT DOES
//   draw() renders one DrawPrimitive call described by a plain DrawCall into a colour buffer
//   and a 16-bit depth buffer at once; clear() fills rectangles of both; present() stretches a
//   colour buffer onto a window surface. The device draws through the deferred frame instead
//   (pipeline.h, deferred_frame.h): the same calls recorded, then set up, binned into bands of
//   rows and drawn by a thread pool (thread_pool.h), with exactly the pixels draw() and
//   clear() write. draw() is the reference the tests and benchmarks hold the frame to: the
//   device never calls it (the deferred frame calls clear() and present() per band).
//   The device validates every argument and state before it calls in here; these functions
//   trust their inputs' sizes and pointers but not the vertex values, which may be anything
//   (NaN, infinities, huge, degenerate): such triangles draw something sensible or nothing,
//   and nothing is ever written outside a buffer.
//
// IT DOES NOT
//   know about reference counts, scenes, result codes, windows or the display; draw render
//   targets larger than 16384 pixels on a side (pixels beyond are left). draw(), clear() and
//   present() allocate nothing and use no threads; the deferred frame keeps growing lists
//   (their capacity kept from frame to frame) and draws its bands on the pool's threads.
//
// CALL ORDER AND ERRORS
//   Any order, any number of times; nothing is kept between calls (the deferred frame keeps
//   its commands until it is rendered). None of the three can fail: a call with nothing to
//   draw (no colour buffer, empty viewport, no vertices, zero primitives, an unknown
//   primitive type) returns without writing.
//
// RULES (see the stage files for the details)
//   pixel centres at integer coordinates; top-left fill rule on a 1/256-pixel grid; clipping
//   to 0 <= z <= w and w > 0 with a guard band in x and y; culling by screen winding; strips
//   with every odd triangle reordered; D16 depth round(z * 65535); point sampling at
//   (floor(frac(u) * W), floor(frac(v) * H)) of level 0, perspective-correct.
//
// SUPPORTED
//   supported.h: one table of every primitive type, vertex format, render and stage state and
//   value, YES (drawn by the rule its stage file gives) or --- (accepted by the device, kept,
//   not drawn), with the capability bits that report it; the device's caps are built from it.

// SPEED
//   Span functions are chosen once per draw (through the device: once per change of the
//   states they depend on, pipeline.h) for the depth state and once per triangle for
//   what the combiner needs: a constant colour, a point-sampled texel copy (equal w, WRAP,
//   power-of-two texture; eight pixels at a time, with AVX2 where the processor has it, else
//   SSE2: cpu_features.h) or plain Gouraud; everything else takes the general per-pixel path.
//   DrawCall::generalPathOnly forces the general path, for tests that compare the two. The
//   deferred frame draws bands of rows on all processors (deferred_frame.h).
#pragma once

#include <cstdint>

#include <d3d8types.h>

namespace raster {

// A colour buffer. X8R8G8B8: 32-bit pixels 0xAARRGGBB in `pixels` (the alpha byte is kept but
// never shown). R5G6B5 and X1R5G5B5: 16-bit pixels in `pixels16`, `pixels` null. Row y starts
// at y * pitch pixels.
struct ColorBuffer {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // in pixels
    uint16_t* pixels16 = nullptr;
    D3DFORMAT format = D3DFMT_X8R8G8B8;

    bool empty() const {
        return (format == D3DFMT_X8R8G8B8 ? !pixels : !pixels16) || width <= 0 || height <= 0;
    }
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
                            // (their alpha is kept)
    bool alphaBlend = false;
    uint32_t srcBlend = D3DBLEND_ONE;
    uint32_t destBlend = D3DBLEND_ZERO;
    uint32_t blendOp = D3DBLENDOP_ADD;
    uint32_t colorWriteEnable = 0xf;  // D3DCOLORWRITEENABLE_RED | GREEN | BLUE | ALPHA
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
    uint32_t colorArg0 = D3DTA_CURRENT;  // the third argument of MULTIPLYADD and LERP
    uint32_t alphaArg0 = D3DTA_CURRENT;
    uint32_t addressU = D3DTADDRESS_WRAP;
    uint32_t addressV = D3DTADDRESS_WRAP;
    uint32_t borderColor = 0;
    uint32_t magFilter = D3DTEXF_POINT;
    uint32_t minFilter = D3DTEXF_POINT;
    uint32_t mipFilter = D3DTEXF_NONE;
    uint32_t maxMipLevel = 0;
    uint32_t mipMapLodBias = 0;  // a float's bits, added to the LOD
    uint32_t texCoordIndex = 0;  // the coordinate set in the low word; generation modes above
                                 // it are not drawn (read as PASSTHRU)
};

struct DrawCall {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    uint32_t primitiveCount = 0;

    // Stream 0: vertex i of this call is at vertices + i * stride; the device has checked that
    // every vertex the primitives need lies inside the buffer.
    const uint8_t* vertices = nullptr;
    uint32_t stride = 0;
    uint32_t fvf = 0;  // D3DFVF_XYZ, optionally D3DFVF_DIFFUSE, 0..8 sets of two floats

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

// Renders the call's primitives in order, at once. For tests and benchmarks only: the device
// records its draws into the deferred frame (deferred_frame.h), which draws the same pixels.
void draw(const DrawCall& call);

// Fills the intersection of each rectangle with the viewport (all of the viewport when
// rectCount is 0): colour when color is not null, depth (z in [0, 1]) when depth is not null.
void clear(ColorBuffer* color, DepthBuffer* depth, const Viewport& viewport, const D3DRECT* rects,
           uint32_t rectCount, uint32_t argb, float z);

// Copies src onto dst (X8R8G8B8), stretched to dst's size when the sizes differ (nearest
// source pixel, sampled at the destination pixel's centre), writing every pixel of dst; a
// 16-bit src is expanded by replicating each channel's top bits (target.h).
void present(const ColorBuffer& src, const ColorBuffer& dst);

}  // namespace raster
