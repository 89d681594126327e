// dxPoligono.h: the abstract shape: flags word, vertex counter and its bound.
// Needs: D3DX 8 math (D3DXMATRIX, D3DXMatrixIdentity).
//   [X] members in this order: two matrices (identity, otherwise unused), flags, a spare word,
//       vertex count (vertices already finished), last index (set by each concrete class)
//   [X] virtual slots in this order: GetVertices, IsComplete, SetVertex, SetColor (all pure);
//       the virtual destructor comes after them, so it does not move those four slots
//   [X] GetFlags is not virtual and returns the word the concrete constructor stored
//   [X] 0 <= vertex count <= last index + 1; complete when it equals last index + 1
//   [X] the last index is the concrete class's to set; it holds 0 only until then
//
// A shape's kind is its exact run-time class (typeid), which the batches compare: a textured
// shape derives from a coloured one but is never taken for it. Results are S_OK or E_FAIL.
#pragma once

#include <d3d8.h>
#include <d3dx8.h>
#include "shapes/dxPrimitiveFlags.h"

class dxPoligono {
public:
    // The address of the first record of the shape's own vertex array (not a copy); the
    // record type follows from the exact class: dxVerticeColor or dxVerticeTex.
    virtual void* GetVertices() = 0;
    // S_OK once every vertex is finished, else E_FAIL.
    virtual HRESULT IsComplete() = 0;
    // Position of the current vertex. E_FAIL, changing nothing, once the shape is complete.
    virtual HRESULT SetVertex(float x, float y, float z) = 0;
    // Colour of the current vertex (alpha 255); finishes it. E_FAIL once the shape is complete.
    virtual HRESULT SetColor(BYTE r, BYTE g, BYTE b) = 0;

    virtual ~dxPoligono() = default;  // releases nothing but the object itself

    DWORD GetFlags() const { return flags_; }

protected:
    dxPoligono();  // does not set the last index: each concrete class does

    // True while the current vertex may still be written: the count is compared with the last
    // index as signed integers and only a count above it is refused.
    bool HasCurrentVertex() const { return vertexCount_ <= lastIndex_; }

    D3DXMATRIX spareMatrix1_;
    D3DXMATRIX spareMatrix2_;
    DWORD flags_;
    DWORD spareWord_;
    INT vertexCount_;
    INT lastIndex_;
};
