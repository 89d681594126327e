// dxVerticeTex.h: the textured vertex record, byte for byte the vertex format XYZ | TEX1.
// Needs: nothing beyond the Direct3D 8 declarations (D3DFVF_*).
//   [X] x, y, z, u, v as 32-bit floats at offsets 0, 4, 8, 12, 16
//   [X] 20 bytes, no gaps: shapes and batches copy arrays of it unchanged into vertex buffers
//   [X] u runs 0..1 from the texture's left edge to its right, v 0..1 from top to bottom
#pragma once

#include <cstddef>

#include <d3d8.h>

// The vertex format of a textured vertex: position and one pair of texture coordinates (0x102).
constexpr DWORD DXVERTICETEX_FVF = D3DFVF_XYZ | D3DFVF_TEX1;

struct dxVerticeTex {
    float x;
    float y;
    float z;
    float u;
    float v;
};

static_assert(sizeof(dxVerticeTex) == 20, "a textured vertex is 20 bytes");
static_assert(offsetof(dxVerticeTex, x) == 0);
static_assert(offsetof(dxVerticeTex, y) == 4);
static_assert(offsetof(dxVerticeTex, z) == 8);
static_assert(offsetof(dxVerticeTex, u) == 12);
static_assert(offsetof(dxVerticeTex, v) == 16);
static_assert(DXVERTICETEX_FVF == 0x102);
