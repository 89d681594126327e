// dxCuadradoTex.cpp: building a textured quad and mapping a texture rectangle onto it.
// Needs: nothing beyond its header.
// How: the corners' coordinates are computed from the level-0 description as 32-bit floats.
#include "shapes/dxCuadradoTex.h"

#include <cstdint>

namespace {

// a + b in 32-bit two's complement: a rectangle reaching past INT_MAX wraps round instead of
// being undefined.
INT wrappingSum(INT a, INT b) {
    return static_cast<INT>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

dxCuadradoTex::dxCuadradoTex(DWORD flags) : dxCuadrado(flags), texVertices_{}, texture_(nullptr) {
    lastIndex_ = 3;
}

void* dxCuadradoTex::GetVertices() { return texVertices_; }

HRESULT dxCuadradoTex::SetVertex(float x, float y, float z) {
    if (!HasCurrentVertex()) return E_FAIL;
    dxVerticeTex& vertex = texVertices_[vertexCount_];
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    ++vertexCount_;
    return S_OK;
}

HRESULT dxCuadradoTex::SetTexture(IDirect3DTexture8* texture, INT x, INT y, INT width, INT height) {
    if (texture == nullptr) return E_FAIL;
    D3DSURFACE_DESC desc{};
    if (FAILED(texture->GetLevelDesc(0, &desc))) return E_FAIL;
    if (desc.Width == 0 || desc.Height == 0) return E_FAIL;

    texture_ = texture;
    const float w = static_cast<float>(desc.Width);
    const float h = static_cast<float>(desc.Height);
    const float left = static_cast<float>(x) / w;
    const float right = static_cast<float>(wrappingSum(x, width)) / w;
    const float top = static_cast<float>(y) / h;
    const float bottom = static_cast<float>(wrappingSum(y, height)) / h;
    texVertices_[0].u = left;
    texVertices_[0].v = top;
    texVertices_[1].u = left;
    texVertices_[1].v = bottom;
    texVertices_[2].u = right;
    texVertices_[2].v = top;
    texVertices_[3].u = right;
    texVertices_[3].v = bottom;
    return S_OK;
}
