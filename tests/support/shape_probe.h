// shape_probe.h: test helpers that read a shape's vertex records and its vertex counter.
// Needs: the shapes library.
//   [X] colorRecords / texRecords view GetVertices() as the record type of the exact class
//   [X] verticesLeft counts how many more vertices a shape accepts, on a copy, so the shape
//       under test is not changed; vertex count = vertices in the shape - verticesLeft
#pragma once

#include <cstring>

#include "shapes/dxPoligono.h"
#include "shapes/dxVerticeColor.h"
#include "shapes/dxVerticeTex.h"

namespace probe {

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
