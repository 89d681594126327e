// dxCuadrado.cpp: building a coloured quad vertex by vertex.
// Needs: nothing beyond its header.
// How: the vertex count indexes the array; SetColor advances it.
#include "shapes/dxCuadrado.h"

dxCuadrado::dxCuadrado(DWORD flags) : vertices_{} {
    flags_ = flags;
    lastIndex_ = 3;
}

void* dxCuadrado::GetVertices() { return vertices_; }

HRESULT dxCuadrado::IsComplete() { return vertexCount_ == lastIndex_ + 1 ? S_OK : E_FAIL; }

HRESULT dxCuadrado::SetVertex(float x, float y, float z) {
    if (!HasCurrentVertex()) return E_FAIL;
    dxVerticeColor& vertex = vertices_[vertexCount_];
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    return S_OK;
}

HRESULT dxCuadrado::SetColor(BYTE r, BYTE g, BYTE b) {
    if (!HasCurrentVertex()) return E_FAIL;
    vertices_[vertexCount_].color = D3DCOLOR_XRGB(r, g, b);
    ++vertexCount_;
    return S_OK;
}
