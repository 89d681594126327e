// dxBufferTextura.cpp: the assembly of a textured batch's arrays.
// Needs: nothing beyond its header and the shapes library.
// How: Build walks the base's shape list as dxBufferColor8 does, copying each textured shape's
// records and its texture pointer.
#include "batch/dxBufferTextura.h"

#include <cstring>
#include <typeinfo>

#include "shapes/dxCuadradoTex.h"
#include "shapes/dxTrianguloTex.h"

dxBufferTextura::dxBufferTextura() : texVertices_(nullptr), textures_(nullptr) {
    fvf_ = DXVERTICETEX_FVF;
    stride_ = sizeof(dxVerticeTex);
}

dxBufferTextura::~dxBufferTextura() { FreeTexturedArrays(); }

bool dxBufferTextura::Takes(const dxPoligono& shape) const {
    return typeid(shape) == typeid(dxTrianguloTex) || typeid(shape) == typeid(dxCuadradoTex);
}

void dxBufferTextura::FreeTexturedArrays() {
    delete[] texVertices_;
    texVertices_ = nullptr;
    delete[] textures_;  // the array only: the textures are borrowed
    textures_ = nullptr;
}

INT dxBufferTextura::Build() {
    if (!dirty_) return -1;

    FreeBuiltArrays();
    FreeTexturedArrays();
    const INT primitives = triangleCount_ + quadCount_;
    texVertices_ = new dxVerticeTex[GetVertexCount()]();
    flags_ = new DWORD[primitives]();
    textures_ = new IDirect3DTexture8*[primitives]();

    INT i = 0;  // primitive
    INT v = 0;  // first vertex record of primitive i
    for (const dxNodo* node = head_; node != nullptr; node = node->next, ++i) {
        dxPoligono* shape = node->shape;
        const std::type_info& kind = typeid(*shape);
        if (kind == typeid(dxTrianguloTex)) {
            textures_[i] = static_cast<dxTrianguloTex*>(shape)->GetTexture();
            std::memcpy(texVertices_ + v, shape->GetVertices(), 3 * sizeof(dxVerticeTex));
            flags_[i] = shape->GetFlags() | PF_TEXTURED;
            v += 3;
        } else if (kind == typeid(dxCuadradoTex)) {
            textures_[i] = static_cast<dxCuadradoTex*>(shape)->GetTexture();
            std::memcpy(texVertices_ + v, shape->GetVertices(), 4 * sizeof(dxVerticeTex));
            flags_[i] = shape->GetFlags() | PF_TEXTURED | PF_QUAD;
            v += 4;
        }
    }
    builtPrimitives_ = primitives;
    return GetVertexCount() * static_cast<INT>(sizeof(dxVerticeTex));
}

const void* dxBufferTextura::GetVertexData() const { return texVertices_; }

IDirect3DTexture8* dxBufferTextura::GetTexture(INT i) const {
    return HasPrimitive(i) ? textures_[i] : nullptr;
}
