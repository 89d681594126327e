// dxBufferColor8.h: the batch of coloured shapes: a list of dxTriangulo and dxCuadrado, and
// the arrays assembled from it for one vertex buffer of XYZ | DIFFUSE vertices.
// Needs: the shapes library; Direct3D 8 types only (no device).
//   [X] Add puts the shape at the head of the list (newest first), sets the dirty flag and
//       counts it as a triangle (Kind 0) or a quad (Kind 1)
//   [X] Kind compares the exact run-time class, never derivation
//   [X] Build: -1 while clean; otherwise the vertex array (raw copies of each shape's records,
//       newest shape first), one flags word per primitive, and vertex count x stride bytes;
//       the dirty flag stays set until ClearDirty
//   [X] virtual slots in this order: Build, GetVertexData; then the virtual destructor
//   [X] the vertex buffer and the shapes are only stored, never created, referenced or released
//   [X] Add refuses (E_FAIL, nothing added) a null shape or one of a class this batch does not
//       take, so the counts and the assembled arrays always agree
//   [X] GetPrimitiveFlags (and dxBufferTextura's GetTexture) give 0 (null) for an index
//       outside the primitives of the last Build, instead of reading past the arrays
//   [X] the destructor frees the nodes and the arrays, nothing else; batches are not copyable
//   [X] exactly dxTriangulo: 3 records (48 bytes), flags unchanged;
//       exactly dxCuadrado: 4 records (64 bytes), flags | PF_QUAD
//   [X] records copied as raw bytes in the shape's own order; IsComplete is not consulted
//
// Calling order: Add the shapes; Build (and copy GetVertexData into a new vertex buffer of
// GetVertexCount() x GetStride() bytes and format GetFVF()); SetVertexBuffer; ClearDirty.
// Draw then reads the buffer, the counts, GetPrimitiveFlags and GetWorld/ResetWorld.
#pragma once

#include <d3d8.h>
#include <d3dx8.h>
#include "batch/dxNodo.h"
#include "shapes/dxPrimitiveFlags.h"
#include "shapes/dxVerticeColor.h"

class dxBufferColor8 {
public:
    dxBufferColor8();
    dxBufferColor8(const dxBufferColor8&) = delete;
    dxBufferColor8& operator=(const dxBufferColor8&) = delete;

    // Assembles the arrays from the list as it is now. Returns their vertex bytes, or -1 when
    // the dirty flag is clear (nothing changes then).
    virtual INT Build();
    // The vertex array of the last Build; null before the first one.
    virtual const void* GetVertexData() const;

    virtual ~dxBufferColor8();

    // Takes shape (borrowed) at the head of the list. S_OK; E_FAIL for null or a shape of a
    // class this batch does not take.
    HRESULT Add(dxPoligono* shape);
    // 0 when shape is exactly a dxTriangulo or a dxTrianguloTex, 1 for any other (and null).
    INT Kind(const dxPoligono* shape) const;

    INT GetVertexCount() const { return 3 * triangleCount_ + 4 * quadCount_; }
    INT GetTriangleCount() const { return triangleCount_; }
    INT GetQuadCount() const { return quadCount_; }
    DWORD GetFVF() const { return fvf_; }
    INT GetStride() const { return stride_; }

    IDirect3DVertexBuffer8* GetVertexBuffer() const { return vertexBuffer_; }
    void SetVertexBuffer(IDirect3DVertexBuffer8* buffer) { vertexBuffer_ = buffer; }
    void ClearDirty() { dirty_ = false; }

    // Flags word of primitive i of the last Build (0 <= i < primitives built); 0 outside.
    DWORD GetPrimitiveFlags(INT i) const;

    D3DXMATRIX GetWorld() const { return world_; }
    void ResetWorld() { D3DXMatrixIdentity(&world_); }

protected:
    // Whether this batch takes shapes of the exact class of shape (not null).
    virtual bool Takes(const dxPoligono& shape) const;
    // Frees the arrays of the last Build and forgets them.
    void FreeBuiltArrays();
    bool HasPrimitive(INT i) const { return i >= 0 && i < builtPrimitives_; }

    dxVerticeColor* colorVertices_;
    IDirect3DVertexBuffer8* vertexBuffer_;  // stored only
    DWORD* flags_;
    INT triangleCount_;
    INT quadCount_;
    bool dirty_;
    dxNodo* head_;
    DWORD fvf_;
    INT stride_;
    D3DXMATRIX world_;
    INT builtPrimitives_;  // entries in the arrays of the last Build
};
