// shape_makers.h: complete shapes whose vertex records are distinct, for batch tests.
// Needs: the shapes library; fake_texture.h for textured quads.
//   [X] every record of a shape made from `seed` differs from those of any other seed, so a
//       record out of place in an assembled array shows
#pragma once

#include "shapes/dxCuadrado.h"
#include "shapes/dxCuadradoTex.h"
#include "shapes/dxTriangulo.h"
#include "shapes/dxTrianguloTex.h"

namespace makers {

// Vertex j of shape `seed`: (seed + j, seed * 10 + j, -seed), colour (seed, j, 0xAB).
template <class Shape>
void fillColoured(Shape& shape, int vertices, int seed) {
    for (int j = 0; j < vertices; ++j) {
        shape.SetVertex(static_cast<float>(seed + j), static_cast<float>(seed * 10 + j),
                        static_cast<float>(-seed));
        shape.SetColor(static_cast<BYTE>(seed), static_cast<BYTE>(j), 0xAB);
    }
}

// Vertex j of shape `seed`: (seed + j, seed * 10 + j, -seed).
template <class Shape>
void fillTextured(Shape& shape, int vertices, int seed) {
    for (int j = 0; j < vertices; ++j)
        shape.SetVertex(static_cast<float>(seed + j), static_cast<float>(seed * 10 + j),
                        static_cast<float>(-seed));
}

}  // namespace makers
