// vertex_fetch.h: reads one fixed-function vertex of stream 0 into a plain struct.
// Needs: nothing beyond the rasterizer's types (raster.h: the D3DFVF_* codes). Implemented in
// vertex_fetch.cpp.
//   [X] layout in declaration order: position (XYZ, 12 bytes), then NORMAL, PSIZE, DIFFUSE,
//       SPECULAR when present (skipped or read), then the texture coordinate sets of two floats
//   [X] the set stage 0 reads is its TEXCOORDINDEX (the low word); a set the format does not
//       have reads u = v = 0
//   [X] no DIFFUSE in the format: diffuse reads as 0xFFFFFFFF (opaque white)
//   [X] unaligned reads (memcpy), any bit pattern accepted; the values are judged later (clip)
//   [ ] XYZRHW (pre-transformed) and blend weights: the device does not pass them
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8/raster/raster.h"

namespace raster {

// Byte offsets inside one vertex, worked out once per draw.
struct VertexLayout {
    uint32_t stride = 0;     // bytes from one vertex to the next
    int diffuseOffset = -1;  // -1: no diffuse colour in the format
    int texOffset = -1;      // the set stage 0 reads; -1: the format has no such set
};

// A vertex as stored: position in model space, colour 0xAARRGGBB, texture coordinates.
struct InVertex {
    float x = 0, y = 0, z = 0;
    uint32_t diffuse = 0xffffffffu;
    float u = 0, v = 0;
};

// texCoordSet: the set stage 0 reads (TEXCOORDINDEX & 0xFFFF). Every set has two floats (the
// device draws no other sizes).
VertexLayout vertexLayout(uint32_t fvf, uint32_t stride, uint32_t texCoordSet);

// Vertex `index` of the stream (the device has checked it lies inside the buffer).
InVertex fetchVertex(const uint8_t* vertices, const VertexLayout& layout, uint64_t index);

}  // namespace raster
