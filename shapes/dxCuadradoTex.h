// dxCuadradoTex.h: the textured quad, four dxVerticeTex records, a borrowed texture, and the
// mapping of a pixel rectangle of that texture onto its corners.
// Needs: a texture that answers IDirect3DTexture8::GetLevelDesc.
//   [X] constructor runs dxCuadrado(flags); textured array all zero; last index 3;
//       texture null
//   [X] GetVertices returns the textured array (80 bytes, contiguous), never the coloured one
//   [X] SetVertex writes the position of the current textured vertex and moves on by itself
//   [X] IsComplete and SetColor are the coloured quad's: SetColor writes the unused coloured
//       array and uses up the current vertex
//   [X] SetTexture(texture, x, y, width, height): u, v of the corners (x, y), (x, y + height),
//       (x + width, y), (x + width, y + height) over the level-0 size, divided as floats;
//       not clamped; positions and vertex count untouched
//   [X] SetTexture refuses (E_FAIL, nothing changes) a null texture, a texture whose level-0
//       description cannot be read, and one whose level 0 is empty (the quotients would be
//       infinite or NaN)
//   [X] x + width and y + height wrap as 32-bit integers instead of overflowing
//   [X] the texture is borrowed: no reference taken, none released
#pragma once

#include <d3d8.h>
#include "shapes/dxCuadrado.h"
#include "shapes/dxVerticeTex.h"

class dxCuadradoTex : public dxCuadrado {
public:
    explicit dxCuadradoTex(DWORD flags);

    void* GetVertices() override;
    HRESULT SetVertex(float x, float y, float z) override;

    IDirect3DTexture8* GetTexture() const { return texture_; }
    // Attaches texture and maps the rectangle (x, y, width, height), in pixels of its level 0,
    // onto the four corners in strip order: vertices 0 and 1 take the rectangle's left edge
    // (top, bottom), vertices 2 and 3 its right edge.
    HRESULT SetTexture(IDirect3DTexture8* texture, INT x, INT y, INT width, INT height);

protected:
    dxVerticeTex texVertices_[4];
    IDirect3DTexture8* texture_;  // borrowed
};
