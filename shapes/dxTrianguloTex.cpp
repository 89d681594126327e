// dxTrianguloTex.cpp: building a textured triangle vertex by vertex.
// Needs: nothing beyond its header.
// How: the vertex count indexes the textured array; SetVertex advances it.
#include "shapes/dxTrianguloTex.h"

dxTrianguloTex::dxTrianguloTex(DWORD flags)
    : dxTriangulo(flags), texVertices_{}, texture_(nullptr) {
    lastIndex_ = 2;
}

void* dxTrianguloTex::GetVertices() { return texVertices_; }

HRESULT dxTrianguloTex::SetVertex(float x, float y, float z) {
    if (!HasCurrentVertex()) return E_FAIL;
    dxVerticeTex& vertex = texVertices_[vertexCount_];
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    ++vertexCount_;
    return S_OK;
}
