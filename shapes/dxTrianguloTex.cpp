// dxTrianguloTex.cpp: building a textured triangle vertex by vertex.
// Needs: dxTrianguloTex.h.
//   [X] one SetVertex finishes a textured vertex
//   [X] refusal only when the vertex count is above the last index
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
