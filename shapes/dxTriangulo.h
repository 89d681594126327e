// dxTriangulo.h: the coloured triangle, three dxVerticeColor records inside the object.
// Needs: nothing beyond this library.
//   [X] constructor takes the flags word and stores it unchanged; vertex array all zero;
//       last index 2
//   [X] SetVertex writes the position of the current vertex and does not move on
//   [X] SetColor writes 0xFF000000 | r << 16 | g << 8 | b and moves on to the next vertex
//   [X] both refuse with E_FAIL, changing nothing, once three vertices are finished
//   [X] GetVertices returns the array itself (48 bytes, contiguous)
#pragma once

#include "shapes/dxPoligono.h"
#include "shapes/dxVerticeColor.h"

class dxTriangulo : public dxPoligono {
public:
    // flags: the shape's own primitive flags; a triangle's must not hold PF_QUAD.
    explicit dxTriangulo(DWORD flags);

    void* GetVertices() override;
    HRESULT IsComplete() override;
    HRESULT SetVertex(float x, float y, float z) override;
    HRESULT SetColor(BYTE r, BYTE g, BYTE b) override;

protected:
    dxVerticeColor vertices_[3];
};
