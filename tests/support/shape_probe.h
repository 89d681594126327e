// shape_probe.h: test helpers that read a shape's vertex records and its vertex counter.
// Needs: the shapes library.
//   [X] colorRecords / texRecords view GetVertices() as the record type of the exact class
//   [X] verticesLeft counts how many more vertices a shape accepts, on a copy, so the shape
//       under test is not changed; vertex count = kVertexCount<Shape> - verticesLeft
#pragma once

#include <cstring>

#include "shapes/dxCuadrado.h"
#include "shapes/dxCuadradoTex.h"
#include "shapes/dxPoligono.h"
#include "shapes/dxTriangulo.h"
#include "shapes/dxTrianguloTex.h"
#include "shapes/dxVerticeColor.h"
#include "shapes/dxVerticeTex.h"

namespace probe {

// The vertices a shape of each class holds: three for a triangle, four for a quad.
template <class Shape>
constexpr int kVertexCount = 0;
template <>
inline constexpr int kVertexCount<dxTriangulo> = 3;
template <>
inline constexpr int kVertexCount<dxTrianguloTex> = 3;
template <>
inline constexpr int kVertexCount<dxCuadrado> = 4;
template <>
inline constexpr int kVertexCount<dxCuadradoTex> = 4;

inline const dxVerticeColor* colorRecords(dxPoligono& shape) {
    return static_cast<const dxVerticeColor*>(shape.GetVertices());
}

inline const dxVerticeTex* texRecords(dxPoligono& shape) {
    return static_cast<const dxVerticeTex*>(shape.GetVertices());
}

// True when the first `bytes` bytes of the shape's vertex array are all zero.
inline bool allZero(dxPoligono& shape, size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(shape.GetVertices());
    for (size_t i = 0; i < bytes; ++i)
        if (p[i] != 0) return false;
    return true;
}

// How many further vertices the shape accepts: SetColor finishes one vertex in every shape
// class, so it is called on a copy until it refuses.
template <class Shape>
int verticesLeft(const Shape& shape) {
    Shape copy = shape;
    int left = 0;
    while (copy.SetColor(0, 0, 0) == S_OK && left < 100) ++left;
    return left;
}

}  // namespace probe
