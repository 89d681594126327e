// vertex_fetch.cpp: reads one fixed-function vertex of stream 0 into a plain struct.
// Needs: nothing beyond its header.
// How: vertexLayout works out the offsets of position, DIFFUSE and the chosen set once per
// draw; fetchVertex reads them with memcpy.
#include "platform/d3d8/raster/vertex_fetch.h"

#include <cstring>

namespace raster {

VertexLayout vertexLayout(uint32_t fvf, uint32_t stride, uint32_t texCoordSet) {
    VertexLayout layout;
    layout.stride = stride;
    int offset = 12;                        // x, y, z floats
    if (fvf & D3DFVF_NORMAL) offset += 12;  // nx, ny, nz: unused without lighting
    if (fvf & D3DFVF_PSIZE) offset += 4;    // point size: points are one pixel
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuseOffset = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) offset += 4;  // specular is never added (SPECULARENABLE off)
    const uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (texCoordSet < sets) layout.texOffset = offset + 8 * static_cast<int>(texCoordSet);
    return layout;
}

InVertex fetchVertex(const uint8_t* vertices, const VertexLayout& layout, uint64_t index) {
    const uint8_t* p = vertices + static_cast<size_t>(index) * layout.stride;
    InVertex v;
    std::memcpy(&v.x, p, sizeof v.x);
    std::memcpy(&v.y, p + 4, sizeof v.y);
    std::memcpy(&v.z, p + 8, sizeof v.z);
    if (layout.diffuseOffset >= 0)
        std::memcpy(&v.diffuse, p + layout.diffuseOffset, sizeof v.diffuse);
    if (layout.texOffset >= 0) {
        std::memcpy(&v.u, p + layout.texOffset, sizeof v.u);
        std::memcpy(&v.v, p + layout.texOffset + 4, sizeof v.v);
    }
    return v;
}

}  // namespace raster
