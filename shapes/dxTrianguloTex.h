// dxTrianguloTex.h: the textured triangle, three dxVerticeTex records and a borrowed texture.
// Needs: nothing beyond this library; textures only as IDirect3DTexture8 pointers.
//   [X] constructor runs dxTriangulo(flags); textured array all zero; last index 2;
//       texture null
//   [X] GetVertices returns the textured array (60 bytes, contiguous), never the coloured one
//   [X] SetVertex writes the position of the current textured vertex and moves on by itself;
//       u and v stay as they are
//   [X] IsComplete and SetColor are the coloured triangle's: SetColor writes the unused
//       coloured array and uses up the current vertex
//   [X] GetTexture returns the pointer held; no reference is taken or released
//   [ ] no way to attach a texture or set texture coordinates (nothing needs one)
#pragma once

#include <d3d8.h>
#include "shapes/dxTriangulo.h"
#include "shapes/dxVerticeTex.h"

class dxTrianguloTex : public dxTriangulo {
public:
    explicit dxTrianguloTex(DWORD flags);

    void* GetVertices() override;
    HRESULT SetVertex(float x, float y, float z) override;

    IDirect3DTexture8* GetTexture() const { return texture_; }

protected:
    dxVerticeTex texVertices_[3];
    IDirect3DTexture8* texture_;  // borrowed
};
