// dxVerticeColor.h: the coloured vertex record, byte for byte the vertex format XYZ | DIFFUSE.
// Needs: nothing beyond the Direct3D 8 declarations (D3DCOLOR, D3DFVF_*).
//   [X] x, y, z as 32-bit floats at offsets 0, 4, 8; the colour (0xAARRGGBB) at offset 12
//   [X] 16 bytes, no gaps: shapes and batches copy arrays of it unchanged into vertex buffers
#pragma once

#include <cstddef>

#include <d3d8.h>

// The vertex format of a coloured vertex: position and diffuse colour (0x042).
constexpr DWORD DXVERTICECOLOR_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

struct dxVerticeColor {
    float x;
    float y;
    float z;
    D3DCOLOR color;
};

static_assert(sizeof(dxVerticeColor) == 16, "a coloured vertex is 16 bytes");
static_assert(offsetof(dxVerticeColor, x) == 0);
static_assert(offsetof(dxVerticeColor, y) == 4);
static_assert(offsetof(dxVerticeColor, z) == 8);
static_assert(offsetof(dxVerticeColor, color) == 12);
static_assert(DXVERTICECOLOR_FVF == 0x042);
