// dxBufferTextura.h: the batch of textured shapes: a list of dxTrianguloTex and dxCuadradoTex,
// and the arrays assembled from it for one vertex buffer of XYZ | TEX1 vertices.
// Needs: the shapes library (textured shapes).
//   [X] vertex format 0x102, stride 20; the inherited coloured array stays null
//   [X] Build adds one texture per primitive and PF_TEXTURED (and PF_QUAD for quads) to the
//       shape's own flags; vertex bytes = vertex count x 20
//   [X] GetTexture(i): the texture of primitive i of the last Build; null outside
//   [X] the textures are borrowed: the batch owns only the array of pointers
#pragma once

#include "batch/dxBufferColor8.h"
#include "shapes/dxVerticeTex.h"

class dxBufferTextura : public dxBufferColor8 {
public:
    dxBufferTextura();

    INT Build() override;
    const void* GetVertexData() const override;

    ~dxBufferTextura() override;

    IDirect3DTexture8* GetTexture(INT i) const;

protected:
    bool Takes(const dxPoligono& shape) const override;
    void FreeTexturedArrays();

    dxVerticeTex* texVertices_;
    IDirect3DTexture8** textures_;
};
