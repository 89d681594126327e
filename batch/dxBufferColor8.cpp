// dxBufferColor8.cpp: the shape list of a coloured batch and the assembly of its arrays.
// Needs: nothing beyond its header and the shapes library.
// How: Add links a node at the head and counts the shape; Build sizes the arrays from the counts
// and walks the list once, copying each shape's records by its exact class (typeid).
#include "batch/dxBufferColor8.h"

#include <cstring>
#include <typeinfo>

#include "shapes/dxCuadrado.h"
#include "shapes/dxTriangulo.h"
#include "shapes/dxTrianguloTex.h"

dxBufferColor8::dxBufferColor8()
    : colorVertices_(nullptr),
      vertexBuffer_(nullptr),
      flags_(nullptr),
      triangleCount_(0),
      quadCount_(0),
      dirty_(false),
      head_(nullptr),
      fvf_(DXVERTICECOLOR_FVF),
      stride_(sizeof(dxVerticeColor)),
      builtPrimitives_(0) {
    D3DXMatrixIdentity(&world_);
}

dxBufferColor8::~dxBufferColor8() {
    FreeBuiltArrays();
    while (head_ != nullptr) {
        dxNodo* next = head_->next;
        delete head_;  // the node only: the shape is borrowed
        head_ = next;
    }
}

bool dxBufferColor8::Takes(const dxPoligono& shape) const {
    return typeid(shape) == typeid(dxTriangulo) || typeid(shape) == typeid(dxCuadrado);
}

HRESULT dxBufferColor8::Add(dxPoligono* shape) {
    if (shape == nullptr || !Takes(*shape)) return E_FAIL;
    head_ = new dxNodo{shape, head_};
    dirty_ = true;
    if (Kind(shape) == 0)
        ++triangleCount_;
    else
        ++quadCount_;
    return S_OK;
}

INT dxBufferColor8::Kind(const dxPoligono* shape) const {
    if (shape == nullptr) return 1;
    const std::type_info& kind = typeid(*shape);
    return kind == typeid(dxTriangulo) || kind == typeid(dxTrianguloTex) ? 0 : 1;
}

void dxBufferColor8::FreeBuiltArrays() {
    delete[] colorVertices_;
    colorVertices_ = nullptr;
    delete[] flags_;
    flags_ = nullptr;
    builtPrimitives_ = 0;
}

INT dxBufferColor8::Build() {
    if (!dirty_) return -1;

    FreeBuiltArrays();
    const INT primitives = triangleCount_ + quadCount_;
    colorVertices_ = new dxVerticeColor[GetVertexCount()]();
    flags_ = new DWORD[primitives]();

    INT i = 0;  // primitive
    INT v = 0;  // first vertex record of primitive i
    for (const dxNodo* node = head_; node != nullptr; node = node->next, ++i) {
        dxPoligono* shape = node->shape;
        const std::type_info& kind = typeid(*shape);
        if (kind == typeid(dxTriangulo)) {
            std::memcpy(colorVertices_ + v, shape->GetVertices(), 3 * sizeof(dxVerticeColor));
            flags_[i] = shape->GetFlags();
            v += 3;
        } else if (kind == typeid(dxCuadrado)) {
            std::memcpy(colorVertices_ + v, shape->GetVertices(), 4 * sizeof(dxVerticeColor));
            flags_[i] = shape->GetFlags() | PF_QUAD;
            v += 4;
        }
    }
    builtPrimitives_ = primitives;
    return GetVertexCount() * static_cast<INT>(sizeof(dxVerticeColor));
}

const void* dxBufferColor8::GetVertexData() const { return colorVertices_; }

DWORD dxBufferColor8::GetPrimitiveFlags(INT i) const { return HasPrimitive(i) ? flags_[i] : 0; }
